/*
 * Tests the bridge that turns a page's command name and JSON argument text into a call on one of
 * the host's handlers, and the reading of a page's whole message. Every bridge case goes through
 * invoke, which waits on a promise for the first reply, so commands that answer later are checked
 * the same way as those that answer at once. Recorded logs which handler ran and with what decoded
 * argument, so a case can check both the answer and the call. The depth cases show one limit of
 * 256 levels in all, at the bridge, at read_page_call and at nested_deeper_than.
 */
#include "fake_shell.h"

#include "core/bridge.h"
#include "shell/json_depth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using nlohmann::json;

namespace {

// The first reply's flag and text; a success answers JSON text, "null" for the handler commands.
struct Answer {
    bool ok = false;
    std::string text;
};

// Invokes a command and waits for its one answer (the asynchronous commands answer later).
Answer invoke(App& app, const BridgeHandlers& handlers, const std::string& command,
              const std::string& args, const std::string& window = "cat") {
    // The callback holds shared ownership of the promise and counter, so they live as long as it
    // does, on whatever thread calls it.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto result = promise->get_future();
    auto calls = std::make_shared<int>(0);
    handle_invoke(app, handlers, {command, args, window}, [promise, calls](bool ok, std::string t) {
        // Only the first reply sets the value; a second set_value on the same promise would throw
        // std::future_error.
        if ((*calls)++ == 0) promise->set_value({ok, std::move(t)});
    });
    // A command that never replies fails here instead of passing unnoticed.
    EXPECT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    return result.get();
}

// Handlers that write each call to seen as a line naming the handler and dumping its JSON; native
// instead returns text built from its arguments, quotes included, to check how the answer is
// encoded.
struct Recorded {
    std::vector<std::string> seen;
    BridgeHandlers handlers;
    Recorded() {
        // The lambdas capture this, so a Recorded must stay where it was built; a copy's handlers
        // would still write to the original's seen.
        handlers.wt = [this](App&, const json& msg, const std::string& window) {
            seen.push_back("wt " + msg.dump() + " from " + window);
        };
        handlers.walk = [this](App&, const json& msg) { seen.push_back("walk " + msg.dump()); };
        handlers.walk_kit = [this](App&, const json& kit) { seen.push_back("kit " + kit.dump()); };
        handlers.native = [](App&, const std::string& cmd, const std::string& arg,
                             const std::string&) { return cmd + "|" + arg + "|\"quoted\""; };
    }
};

} // namespace

TEST(BridgeDispatch, RunsEachCommandWithItsDecodedArguments) {
    TestApp t;
    Recorded r;
    struct Case {
        std::string command, args, expected_seen, expected_answer;
    };
    // A null msg or kit is passed on as null, not refused, and in the last case the extra field
    // never reaches the handler.
    const Case cases[] = {
        {"wt", R"({"msg":{"type":"save"}})", R"(wt {"type":"save"} from cat)", "null"},
        {"wt", R"({"msg":null})", "wt null from cat", "null"},
        {"walk", R"({"msg":{"type":"hit"}})", R"(walk {"type":"hit"})", "null"},
        {"walk_kit", R"({"kit":null})", "kit null", "null"},
        {"walk_kit", R"({"kit":{"paws":1},"extra":2})", R"(kit {"paws":1})", "null"},
    };
    for (const Case& c : cases) {
        // Cleared per case so the size check sees only this command's call.
        r.seen.clear();
        Answer a = invoke(t.app, r.handlers, c.command, c.args);
        EXPECT_TRUE(a.ok) << c.command << " " << c.args;
        EXPECT_EQ(a.text, c.expected_answer);
        ASSERT_EQ(r.seen.size(), 1u) << c.command << " " << c.args;
        EXPECT_EQ(r.seen[0], c.expected_seen);
    }
}

TEST(BridgeDispatch, RefusesUnknownCommandsAndMalformedArgumentsBeforeAnyHandlerRuns) {
    TestApp t;
    Recorded r;
    // Refused here: unknown and differently cased names, arguments that are not a JSON object,
    // objects lacking the field the command needs, and native calls whose cmd or arg is missing or
    // not a string.
    const std::pair<std::string, std::string> refused[] = {
        {"nope", R"({"msg":1})"},
        {"WT", R"({"msg":1})"},
        {"wt", "{}"},
        {"wt", R"({"message":1})"},
        {"wt", "null"},
        {"wt", "[1]"},
        {"wt", "not json"},
        {"walk", "{}"},
        {"walk_kit", R"({"msg":1})"},
        {"panel", "{}"},
        {"native", R"({"cmd":"sites"})"},
        {"native", R"({"cmd":5,"arg":""})"},
        {"native", R"({"cmd":"a","arg":null})"},
        {"native", R"({"arg":"x"})"},
    };
    for (const auto& [command, args] : refused) {
        Answer a = invoke(t.app, r.handlers, command, args);
        EXPECT_FALSE(a.ok) << command << " " << args;
        // A refusal must still answer with some text.
        EXPECT_FALSE(a.text.empty());
    }
    // Checked once after every case: no refused call reached any recording handler.
    EXPECT_TRUE(r.seen.empty());
}

// A whole message "{"msg": [[...]]}" nested `levels` deep.
std::string nested(int levels) {
    // For example nested(3) gives {"msg":[[]]}: the object and two arrays, three levels.
    return "{\"msg\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

TEST(BridgeDispatch, RefusesArgumentsNestedDeeperThanTheSettingsReaderAllows) {
    TestApp t;
    Recorded r; // its handlers write the message back out, as the host's own do
    struct Case {
        int levels;
        bool ok;
    };
    // 256 levels pass and 257 are refused; 100000 checks that a far deeper text is refused as
    // well.
    const Case cases[] = {{2, true}, {256, true}, {257, false}, {100000, false}};
    for (const auto& c : cases) {
        r.seen.clear();
        Answer a = invoke(t.app, r.handlers, "wt", nested(c.levels));
        EXPECT_EQ(a.ok, c.ok) << c.levels << ": " << a.text;
        // A refused message reaches no handler.
        EXPECT_EQ(r.seen.size(), c.ok ? 1u : 0u) << c.levels;
    }
}

// Where a page's message arrives: too deep a message is refused before it is parsed or written
// back, whatever it holds, and a well-formed one gives its command and arguments.
TEST(PageCallReading, RefusesMessagesNestedTooDeeplyAndReadsTheRest) {
    struct Case {
        int levels; // of the arguments, inside the message's own object
        bool read;
    };
    // The message's own object adds one level, so 255 levels of arguments make 256 in all and are
    // read, while 256 make 257 and are refused.
    const Case cases[] = {{2, true}, {255, true}, {256, false}, {100000, false}};
    for (const auto& c : cases) {
        auto call = shell::read_page_call(R"({"cmd":"wt","args":)" + nested(c.levels) + "}");
        ASSERT_EQ(call.has_value(), c.read) << c.levels;
        if (call) {
            EXPECT_EQ(call->command, "wt");
            // Equal sizes show the arguments come back as their own text, without the enclosing
            // command object.
            EXPECT_EQ(call->args_json.size(), nested(c.levels).size()) << c.levels;
        }
    }
    // A message without args is read with "null" as its argument text.
    EXPECT_EQ(shell::read_page_call(R"({"cmd":"panel"})")->args_json, "null");
    // Empty text, an array, a missing or non-string cmd, and an unterminated object are all
    // unreadable.
    for (const char* malformed : {"", "[]", "{\"args\":{}}", "{\"cmd\":5}", "{\"cmd\":\"wt\""})
        EXPECT_FALSE(shell::read_page_call(malformed)) << malformed;
}

TEST(JsonDepth, CountsOnlyBracketsOutsideTexts) {
    struct Case {
        std::string text;
        int limit;
        bool deeper;
    };
    // {"a":{"b":[1]}} is three deep: not deeper than 3, deeper than 2; three openings after stray
    // closings do not exceed 3.
    const Case cases[] = {
        {"[]", 1, false},
        {"[[]]", 1, true},
        {"{\"a\":{\"b\":[1]}}", 3, false},
        {"{\"a\":{\"b\":[1]}}", 2, true},
        {"\"" + std::string(300, '[') + "\"", 1, false},
        {"[\"\\\"[[[\"]", 1, false},  // an escaped quote does not end the text
        {"[\"\\\\\",[[]]]", 2, true}, // an escaped backslash does not escape the quote
        {std::string(100000, '['), 256, true},
        {"]]]][[[", 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::nested_deeper_than(c.text, c.limit), c.deeper) << c.text.substr(0, 40);
}

TEST(BridgeDispatch, NativeAnswersItsTextAsAJsonString) {
    TestApp t;
    Recorded r;
    Answer a = invoke(t.app, r.handlers, "native", R"({"cmd":"sites","arg":"x\ny"})");
    ASSERT_TRUE(a.ok);
    // The returned text, newline and quotes included, comes back as a JSON string that parses to
    // the same characters.
    EXPECT_EQ(json::parse(a.text), "sites|x\ny|\"quoted\"");

    // With no native handler set, native still succeeds and answers an empty JSON string.
    BridgeHandlers none;
    Answer empty = invoke(t.app, none, "native", R"({"cmd":"load","arg":""})");
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.text, "\"\"");
}

TEST(BridgeDispatch, PanelRunsOffTheCallingThread) {
    TestApp t;
    BridgeHandlers handlers;
    std::promise<std::thread::id> ran_on;
    handlers.panel = [&ran_on](App&, const json& msg) {
        EXPECT_EQ(msg, json({{"path", {1, 2}}}));
        ran_on.set_value(std::this_thread::get_id());
    };
    Answer a = invoke(t.app, handlers, "panel", R"({"msg":{"path":[1,2]}})");
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.text, "null");
    // get() waits for the handler to run, then compares its thread with this one.
    EXPECT_TRUE(ran_on.get_future().get() != std::this_thread::get_id());
}
