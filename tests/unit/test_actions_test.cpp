/*
 * Tests the timed test actions that drive the cat window's page, the command-line flags that ask
 * for them, and message boxes shown away from the calling thread. Timeline stands in for sleeping:
 * each rest handed to its TestSleep first moves every script evaluated so far in the fake shell
 * into one log, then logs the rest. Evaluations and rests therefore read in the order they
 * happened. The message box test blocks the fake shell's message hook on a shared future, so the
 * test can see two dialogs open at once before releasing them.
 */
#include "fake_shell.h"

#include "core/message_box.h"
#include "guard/test_swat.h"
#include "main/test_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Evaluations in the cat window and rests, in the order they happened.
struct Timeline {
    TestApp t;
    std::vector<std::string> log;

    // operator[] default-constructs a "cat" window in the fake shell, so the actions find the
    // window they act on.
    Timeline() { t.shell.windows["cat"]; }
    // The returned sleep never waits; flushing first keeps an evaluation made before a rest ahead
    // of that rest in the log.
    TestSleep sleep() {
        return [this](std::chrono::milliseconds rest) {
            flush_evals();
            log.push_back("rest " + std::to_string(rest.count()));
        };
    }
    // Clearing after copying means each evaluation is logged exactly once, however often this is
    // called.
    void flush_evals() {
        for (const auto& [label, script] : t.shell.evals)
            log.push_back(label + ": " + script);
        t.shell.evals.clear();
    }
};

} // namespace

TEST(TestActions, DemoTypingPressesElevenKeys160msApart) {
    Timeline line;
    demo_typing(line.t.app, line.sleep());
    std::vector<std::string> expected;
    for (const char* code : {"KeyH", "KeyE", "KeyL", "KeyL", "KeyO", "Space", "KeyW", "KeyO",
                             "KeyR", "KeyK", "Enter"}) {
        // Every key press is one guarded evaluation in the cat window, followed by a 160 ms rest.
        expected.push_back(std::string("cat: window.WT && WT.key(\"") + code + "\")");
        expected.push_back("rest 160"); // after the last one too
    }
    EXPECT_EQ(line.log, expected);
}

TEST(TestActions, DelayedCallRestsThenActs) {
    Timeline line;
    delayed_call(line.t.app, 2, test_break, line.sleep());
    // The action comes after the last rest, so its evaluation is still pending in the shell and
    // must be flushed by hand.
    line.flush_evals();
    EXPECT_EQ(line.log, (std::vector<std::string>{"rest 2000", "cat: window.WT && WT.skip()"}));
}

TEST(TestActions, WithoutTheCatWindowNothingHappens) {
    Timeline line;
    line.t.shell.windows.erase("cat");
    test_break(line.t.app);
    demo_typing(line.t.app, line.sleep());
    // With no cat window no script is evaluated, but demo typing still rests once per key: eleven
    // entries, all rests.
    line.flush_evals();
    EXPECT_EQ(line.log.size(), 11u); // the rests only
}

TEST(TestActions, FlagsAreWholeCaseSensitiveAndCountOnce) {
    struct Case {
        std::vector<std::string> args;
        std::vector<AskedTestAction> expected;
    };
    // The order of the expected lists shows the result is sorted as break, swat, typing whatever
    // order the flags come in, and a repeated flag yields one action.
    const AskedTestAction brk{2, test_break}, swat{3, test_swat};
    // Demo typing's action function is not named here, so it is taken from a real call and its 2
    // second delay checked on its own.
    const auto typing = asked_test_actions({"quillory", "--demo-typing"});
    ASSERT_EQ(typing.size(), 1u);
    EXPECT_EQ(typing[0].seconds, 2);
    const Case cases[] = {
        {{"quillory"}, {}},
        {{"quillory", "--test-break", "--test-break"}, {brk}},
        {{"quillory", "--test-swat", "--test-break"}, {brk, swat}},
        {{"quillory", "--Test-Break", "--test-break=1", "test-break", "--test-swat "}, {}},
        {{"quillory", "--demo-typing", "--test-swat", "--test-break"}, {brk, swat, typing[0]}},
    };
    for (const auto& c : cases) {
        auto got = asked_test_actions(c.args);
        // The argument count in the message tells which case failed.
        ASSERT_EQ(got.size(), c.expected.size()) << c.args.size();
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].seconds, c.expected[i].seconds);
            EXPECT_EQ(got[i].action, c.expected[i].action);
        }
    }
}

// Message boxes run on the task queue: the caller goes on while both dialogs are being shown.
TEST(MessageBox, CallerNeverWaitsAndDialogsOpenSideBySide) {
    TestApp t;
    std::promise<void> dismiss;
    std::shared_future<void> dismissed = dismiss.get_future().share();
    std::atomic<int> open{0};
    // Each dialog blocks until dismissed; open counts those in progress, so reaching 2 proves both
    // run at once and neither call waited for its dialog.
    t.shell.on_message = [&](const std::string&) {
        ++open;
        dismissed.wait();
        --open;
    };
    show_message_box(t.app, "first", "panel");
    show_message_box(t.app, "second");
    for (int i = 0; i < 500 && open < 2; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(open, 2);
    {
        std::lock_guard lock(t.shell.messages_lock);
        std::vector<std::string> got = t.shell.messages;
        // The two dialogs run on separate workers, so their order of arrival is not fixed and is
        // sorted away.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, (std::vector<std::string>{"first", "second"}));
        EXPECT_EQ(t.shell.message_titles, (std::vector<std::string>{"Quillory", "Quillory"}));
        // Each over the window it was given, or none.
        std::vector<std::pair<std::string, std::string>> owners;
        // Messages and owners are paired before sorting, so the check holds in either order; the
        // box given no window has an empty owner.
        for (std::size_t i = 0; i < t.shell.messages.size(); ++i)
            owners.emplace_back(t.shell.messages[i], t.shell.message_owners[i]);
        std::sort(owners.begin(), owners.end());
        EXPECT_EQ(owners, (std::vector<std::pair<std::string, std::string>>{{"first", "panel"},
                                                                            {"second", ""}}));
    }
    // Releasing both handlers lets open return to 0 before the test's objects go away.
    dismiss.set_value();
    for (int i = 0; i < 500 && open > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(open, 0);
}
