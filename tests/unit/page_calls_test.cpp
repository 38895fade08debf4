/*
 * Checks the page calls the host sends from both ends: the script each call builds, which calls
 * carry a kind that lets a later one replace a waiting one, how send routes each call into the
 * shell, and that every method the host names on WT, __kb, PANEL and WALK is defined in the page's
 * JavaScript. For that last check, members reads an object literal's own-level names out of a
 * source file, and called collects the `object.name` uses in a call's text.
 */
#include "fake_shell.h"

#include "core/page_calls.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Joins the path to QUILLORY_SOURCE_DIR; an unreadable file records a failure naming the path, and
// the text is still read.
std::string read_source(const std::string& path) {
    std::filesystem::path file = std::filesystem::path(QUILLORY_SOURCE_DIR) / path;
    EXPECT_TRUE(std::ifstream(file)) << path;
    return read_text(file);
}

// The members of the object literal that opens at the first `{` after `marker` in `source`: the
// names at its own level (`name,`, `name: value`, `name(...) {`, `async name(...) {`).
std::set<std::string> members(const std::string& source, const std::string& marker) {
    // A missing marker fails the test and yields an empty set instead of reading from npos.
    auto at = source.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    if (at == std::string::npos) return {};
    at = source.find('{', at);
    std::string own_level;
    int depth = 0;
    // Depth rises before a character is kept and falls after, so only depth-1 text is copied and
    // deeper text collapses to one space: `a: f(x), b() {...}` keeps about `a: f , b  ...`. The
    // literal's closing `}` is kept, so a last member with no comma after it still ends in a
    // character the pattern accepts.
    for (std::size_t i = at; i < source.size(); ++i) {
        char c = source[i];
        if (c == '{' || c == '(' || c == '[') ++depth;
        if (depth == 1 && c != '{') own_level += c;
        if (c == '}' || c == ')' || c == ']') --depth;
        if (depth == 0) break;
        if (depth > 1 && (own_level.empty() || own_level.back() != ' ')) own_level += ' ';
    }
    std::set<std::string> names;
    // A name counts only at the start or after a comma or newline, so the value `f` after `a:` is
    // not taken for a member.
    static const std::regex member(R"((?:^|[,\n])\s*(?:async\s+)?([A-Za-z_$][\w$]*)\s*[,:( \n}])");
    for (std::sregex_iterator it(own_level.begin(), own_level.end(), member), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

// Every `object.name(` a call makes.
std::set<std::string> called(const PageCall& call, const std::string& object) {
    std::set<std::string> names;
    // In `window.WT && WT.toggle()` only `toggle` is found: `window.WT` is followed by a space,
    // not a dot.
    std::regex use("\\b" + object + "\\.([A-Za-z_$][\\w$]*)");
    // Calls sent by function name carry it in `function` with no script, so `WT.keys` yields
    // `keys`.
    std::string text = call.function.empty() ? call.script : call.function;
    for (std::sregex_iterator it(text.begin(), text.end(), use), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

// One of each cat call with arbitrary arguments; the two tests below that walk it check only what
// is listed here.
std::vector<PageCall> every_cat_call() {
    using namespace cat_calls;
    return {toggle(),
            reset(),
            skip(),
            mode("short"),
            set("focus", 25),
            coat("ginger"),
            accessory("headwear", "beret"),
            clear_accessories(),
            look(1, 2, true, 0.5, 0.5),
            key("KeyA"),
            keys({"KeyA"}),
            click(0),
            scroll(1),
            swat(SwatStage::Warn),
            swat_aim(3, 4),
            request_walk_kit()};
}

} // namespace

// What each call evaluates, with texts from a page or a file written as JSON, never as script.
TEST(PageCalls, EachCallIsTheGuardedPageFunctionWithJsonArguments) {
    using cat_calls::SwatStage;
    struct Case {
        PageCall call;
        const char* window;
        std::string script;
    };
    const Case cases[] = {
        {cat_calls::toggle(), "cat", "window.WT && WT.toggle()"},
        {cat_calls::skip(), "cat", "window.WT && WT.skip()"},
        {cat_calls::mode("long"), "cat", R"(window.WT && WT.mode("long"))"},
        {cat_calls::set("every", 4), "cat", R"(window.WT && WT.set("every", 4))"},
        {cat_calls::set("sound", false), "cat", R"(window.WT && WT.set("sound", false))"},
        {cat_calls::coat("x'); alert(1); ('"), "cat",
         R"(window.WT && WT.coat("x'); alert(1); ('"))"},
        {cat_calls::coat("a\"b\u2028"), "cat", R"(window.WT && WT.coat("a\"b\u2028"))"},
        {cat_calls::accessory("eyewear", ""), "cat", R"(window.WT && WT.accessory("eyewear", ""))"},
        {cat_calls::clear_accessories(), "cat", R"(window.WT && WT.accessory("clear"))"},
        {cat_calls::key("Space"), "cat", R"(window.WT && WT.key("Space"))"},
        {cat_calls::click(1), "cat", "window.WT && WT.click(1)"},
        {cat_calls::scroll(-1), "cat", "window.WT && WT.scroll(-1)"},
        {cat_calls::swat(SwatStage::Warn), "cat", R"(window.WT && WT.swat("warn"))"},
        {cat_calls::swat(SwatStage::NoNo), "cat", R"(window.WT && WT.swat("nono"))"},
        {cat_calls::swat(SwatStage::Leave), "cat", R"(window.WT && WT.swat("leave"))"},
        {cat_calls::swat(SwatStage::Hit), "cat", R"(window.WT && WT.swat("hit"))"},
        {cat_calls::swat(SwatStage::Back), "cat", R"(window.WT && WT.swat("back"))"},
        {cat_calls::swat(SwatStage::Calm), "cat", R"(window.WT && WT.swat("calm"))"},
        {cat_calls::swat_aim(-120.5, 40.4), "cat", "window.WT && WT.swatAim(-121, 40)"},
        {cat_calls::look(12.34, -0.05, false, 0.12345, 1), "cat",
         "window.WT && WT.look(12.3, -0.0, false, 0.1234, 1.0)"},
        {keyboard_calls::try_preset("deep"), "cat",
         R"(__kb.preset("deep").then(() => __kb.play()))"},
        {keyboard_calls::off(), "cat", "__kb.off()"},
        {keyboard_calls::click("cat"), "cat", "window.__kb && __kb.play()"},
        {panel_calls::render(json::array({1}), json::object()), "panel",
         "window.PANEL && PANEL.render([1], {})"},
        {walk_calls::go({{"gentle", true}}), "walk",
         R"(if (window.__go && !window.__going) { window.__going = true; window.__go({"gentle":true}); })"},
        {walk_calls::shown(), "walk", "window.WALK && WALK.shown()"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call.window, c.window) << c.script;
        EXPECT_EQ(c.call.script, c.script);
    }
    // load_sample returns the script text itself, its argument placed inside a JSON array with the
    // quote escaped.
    EXPECT_EQ(keyboard_calls::load_sample("data:audio/wav;base64,UklG\"</script>"),
              R"(__kb.load(["data:audio/wav;base64,UklG\"</script>"]))");
}

// Only calls that bring a page up to date with the latest of something may replace a waiting one;
// a command (a toggle, a key) must never be dropped for a later one.
TEST(PageCalls, OnlyUpdatesReplaceWaitingCalls) {
    // Calls with a function and no script contain no `WT.look(`, so they too must have an empty
    // kind.
    for (const PageCall& call : every_cat_call()) {
        if (call.script.find("WT.look(") == std::string::npos) {
            EXPECT_EQ(call.kind, "") << call.script << call.function;
        }
    }
    // A preset load is a command, so unlike these it keeps an empty kind.
    EXPECT_EQ(cat_calls::look(0, 0, true, 0, 0).kind, "look");
    EXPECT_EQ(panel_calls::render({}, {}).kind, "render");
    EXPECT_EQ(walk_calls::go({}).kind, "go");
    EXPECT_EQ(keyboard_calls::try_preset("deep").kind, "");
    // Key clicks are feedback: the ones that waited for a loading page would sound all at once.
    EXPECT_EQ(keyboard_calls::click("cat").kind, "click");
}

TEST(PageCalls, SendTakesTheShellRoadOfEachCall) {
    TestApp t;
    send(t.app, cat_calls::toggle()); // no window: nothing
    EXPECT_TRUE(t.shell.evals.empty());
    t.shell.windows["cat"] = {};
    send(t.app, cat_calls::toggle());
    send(t.app, cat_calls::look(1, 2, true, 0.5, 0.5));
    send(t.app, cat_calls::keys({"KeyA", "Space"}));
    // Two evaluations, not three: keys takes the page-call road with its arguments, and only
    // look's evaluation, at index 1, carries a kind.
    ASSERT_EQ(t.shell.evals.size(), 2u);
    EXPECT_EQ(t.shell.evals[0],
              (std::pair<std::string, std::string>{"cat", "window.WT && WT.toggle()"}));
    EXPECT_EQ(t.shell.eval_kinds, (std::map<std::size_t, std::string>{{1, "look"}}));
    EXPECT_EQ(t.shell.page_calls,
              (std::vector<FakeShell::PageCall>{{"cat", "WT.keys", {"KeyA", "Space"}}}));
}

// The other side of these calls: each name the host calls is one the page defines.
TEST(PageCalls, EveryNameTheHostCallsIsDefinedByItsPage) {
    std::set<std::string> wt = members(read_source("web/js/index.js"), "window.WT = {");
    // Stops with one message if the literal was not read, instead of a failure for every called
    // name.
    ASSERT_TRUE(wt.count("toggle") && wt.count("set") && wt.count("walkKit")) << "read WT";
    for (const PageCall& call : every_cat_call())
        for (const std::string& name : called(call, "WT"))
            EXPECT_TRUE(wt.count(name)) << "WT." << name << " is not in web/js/index.js";

    std::set<std::string> kb =
        members(read_source("web/js/page/keyboard_player.js"), "const kb = {");
    for (const PageCall& call :
         {keyboard_calls::try_preset("deep"), keyboard_calls::try_sample("u"),
          keyboard_calls::off(), keyboard_calls::click("cat")})
        for (const std::string& name : called(call, "__kb"))
            EXPECT_TRUE(kb.count(name)) << "__kb." << name << " is not in keyboard_player.js";
    // The kb members count only if the page publishes the literal as `window.__kb`, the name the
    // calls use.
    EXPECT_TRUE(read_source("web/js/page/keyboard_player.js").find("window.__kb = kb;") !=
                std::string::npos);

    std::set<std::string> panel =
        members(read_source("web/js/panel/panel.js"), "window.PANEL = Object.freeze(");
    for (const std::string& name : called(panel_calls::render({}, {}), "PANEL"))
        EXPECT_TRUE(panel.count(name)) << "PANEL." << name << " is not in panel.js";

    std::set<std::string> walk = members(read_source("web/js/walk/walk.js"), "window.WALK = ");
    // The host starts a walk through `__go`, so called() never sees `go` and it is checked by
    // name.
    EXPECT_TRUE(walk.count("go")) << "WALK.go, which the overlay's __go starts";
    for (const std::string& name : called(walk_calls::shown(), "WALK"))
        EXPECT_TRUE(walk.count(name)) << "WALK." << name << " is not in walk.js";
}
