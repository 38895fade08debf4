#include "fake_input.h"
#include "fake_shell.h"

#include "main/placement.h"
#include "main/pointer_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

const shell::Point cat_at{1000, 500};
const shell::Size cat_size{240, 236};

// The script of a `look` call: its numbers as page calls write them, the shortest text that reads
// back as the same number.
std::string look(const std::string& args) {
    return "window.WT && WT.look(" + args + ")";
}

std::optional<std::string> script_of(const std::optional<PageCall>& call) {
    if (!call) return std::nullopt;
    EXPECT_EQ(call->window, "cat");
    EXPECT_EQ(call->kind, "look") << "a later look replaces a waiting one";
    return call->script;
}

struct WatchRig {
    TestApp t;
    FakeInputSource input;

    WatchRig() {
        t.app.input = &input;
        t.shell.windows["cat"].position = cat_at;
        t.shell.windows["cat"].size = cat_size;
        t.shell.monitors = {make_monitor(0, 0, 1280, 800)};
    }
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& [label, script] : t.shell.evals)
            if (label == "cat") out.push_back(script);
        return out;
    }
    void set_state(bool hidden, bool takeover) {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.prefs.cat_hidden = hidden;
        if (takeover)
            t.app.shared->host.takeover = Takeover{cat_at, cat_size};
        else
            t.app.shared->host.takeover.reset();
    }
};

struct PointerWatchTest : ::testing::Test, WatchRig {};

} // namespace

TEST(LookCall, InsideTestAtTheEdges) {
    struct Case {
        shell::Point pointer;
        const char* args;
    };
    const Case cases[] = {
        {{1000, 500}, "0.0, 0.0, true, 0.7812, 0.625"},      // top-left corner: inside
        {{1239, 735}, "239.0, 235.0, true, 0.968, 0.9188"},  // last pixel inside
        {{1240, 600}, "240.0, 100.0, false, 0.9688, 0.75"},  // right edge: outside
        {{1100, 736}, "100.0, 236.0, false, 0.8594, 0.92"},  // bottom edge: outside
        {{999, 600}, "-1.0, 100.0, false, 0.7805, 0.75"},    // left of it
        {{1100, 499}, "100.0, -1.0, false, 0.8594, 0.6238"}, // above it
    };
    const auto monitor = make_monitor(0, 0, 1280, 800);
    for (const auto& c : cases)
        EXPECT_EQ(script_of(look_call(c.pointer, cat_at, cat_size, 1.0, monitor)), look(c.args))
            << c.pointer.x << "," << c.pointer.y;
}

TEST(LookCall, ScaleAndMonitorFractions) {
    struct Case {
        const char* name;
        shell::Point pointer;
        double scale;
        std::optional<shell::Monitor> monitor;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"100 px right of the edge at scale 2",
         {1100, 500},
         2.0,
         make_monitor(0, 0, 2560, 1600),
         look("50.0, 0.0, true, 0.4297, 0.3125")},
        {"outside at scale 2 (240 physical = 120 CSS wide)",
         {1240, 500},
         2.0,
         make_monitor(0, 0, 2560, 1600),
         look("120.0, 0.0, false, 0.4844, 0.3125")},
        {"fractional scale",
         {1003, 500},
         1.5,
         make_monitor(0, 0, 1920, 1080),
         look("2.0, 0.0, true, 0.5224, 0.463")},
        {"no monitor under the pointer",
         {-50, -50},
         1.0,
         std::nullopt,
         look("-1050.0, -550.0, false, 0.5, 0.5")},
        {"zero scale", {1100, 500}, 0.0, make_monitor(0, 0, 1280, 800), std::nullopt},
        {"monitor of zero width", {1100, 500}, 1.0, make_monitor(0, 0, 0, 800), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(script_of(look_call(c.pointer, cat_at, cat_size, c.scale, c.monitor)), c.expected)
            << c.name;
}

// GTK sets the process locale; a decimal comma would split one argument into two.
// Machines often carry no such locale compiled: one is built from Debian's sources if need be.
TEST(LookCall, NumbersIgnoreTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    auto folder =
        std::filesystem::temp_directory_path() / ("quillory-locale-" + std::to_string(::getpid()));
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        std::filesystem::create_directories(folder);
        std::string build =
            "localedef -i de_DE -f UTF-8 " + (folder / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
        if (std::system(build.c_str()) == 0) ::setenv("LOCPATH", folder.c_str(), 1);
    }
    bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") && std::to_string(0.5) == "0,500000";
    auto call =
        script_of(look_call({687, 540}, cat_at, cat_size, 1.0, make_monitor(0, 0, 1280, 800)));
    std::setlocale(LC_ALL, saved.c_str());
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma could be had";
    EXPECT_EQ(call, look("-313.0, 40.0, false, 0.5367, 0.675"));
}

TEST_F(PointerWatchTest, NxNyReferToTheMonitorUnderThePointer) {
    t.shell.monitors = {make_monitor(0, 0, 1280, 800), make_monitor(1280, 0, 1920, 1080)};
    PointerWatch watch;
    input.pointer = shell::Point{1280 + 480, 270}; // a quarter into the second monitor
    poll_pointer(t.app, watch);
    input.pointer = shell::Point{640, 200}; // half-way across the first
    poll_pointer(t.app, watch);
    input.pointer = shell::Point{3300, 200}; // right of both
    poll_pointer(t.app, watch);
    EXPECT_EQ(calls(), (std::vector<std::string>{look("760.0, -230.0, false, 0.25, 0.25"),
                                                 look("-360.0, -300.0, false, 0.5, 0.25"),
                                                 look("2300.0, -300.0, false, 0.5, 0.5")}));
}

TEST_F(PointerWatchTest, OnlyChangesMakeCalls) {
    PointerWatch watch;
    input.pointer = shell::Point{10, 10};
    for (int i = 0; i < 5; ++i)
        poll_pointer(t.app, watch);
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(watch.unchanged, 4);
    input.pointer = shell::Point{11, 10};
    poll_pointer(t.app, watch);
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(watch.unchanged, 0);
}

// With nothing to look at the watch is ready to sleep at once; a failed pointer query counts as
// an unchanged poll.
TEST_F(PointerWatchTest, NoCallsWhileHiddenInTakeoverMissingOrUnknown) {
    using Pause = std::optional<std::chrono::milliseconds>;
    struct Case {
        const char* name;
        bool hidden, takeover, window, pointer_known;
        Pause rhythm;
    };
    const Case cases[] = {
        {"hidden", true, false, true, true, std::nullopt},
        {"lying across the screen", false, true, true, true, std::nullopt},
        {"no cat window", false, false, false, true, std::nullopt},
        {"pointer query fails", false, false, true, false, look_fast_interval},
    };
    for (const auto& c : cases) {
        WatchRig rig;
        rig.set_state(c.hidden, c.takeover);
        if (!c.window) rig.t.shell.windows.erase("cat");
        if (c.pointer_known) rig.input.pointer = shell::Point{10, 10};
        PointerWatch watch;
        for (int i = 0; i < 3; ++i)
            poll_pointer(rig.t.app, watch);
        EXPECT_TRUE(rig.calls().empty()) << c.name;
        EXPECT_EQ(look_pause(watch), c.rhythm) << c.name;
        EXPECT_TRUE(std::isnan(watch.last_x)) << c.name;
        for (int i = 3; i < look_fast_polls; ++i)
            poll_pointer(rig.t.app, watch);
        EXPECT_EQ(look_pause(watch), std::nullopt) << c.name << ": sleeps in the end";
    }
}

TEST_F(PointerWatchTest, FirstPollAfterAHideMakesACallOnlyWhenThePointerMoved) {
    PointerWatch watch;
    input.pointer = shell::Point{10, 10};
    poll_pointer(t.app, watch);
    set_state(true, false);
    input.pointer = shell::Point{20, 20};
    poll_pointer(t.app, watch);
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(look_pause(watch), std::nullopt);
    set_state(false, false);
    poll_pointer(t.app, watch);
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls().back(), look("-980.0, -480.0, false, 0.0156, 0.025"));
    EXPECT_EQ(look_pause(watch), look_fast_interval);
}

// Hidden for a while and shown again with the pointer where it was: no call, and the watch
// stays asleep until the pointer moves.
TEST_F(PointerWatchTest, AHiddenCatSleepsUntilThePointerMoves) {
    PointerWatch watch;
    input.pointer = shell::Point{10, 10};
    poll_pointer(t.app, watch);
    EXPECT_EQ(look_pause(watch), look_fast_interval);
    set_state(true, false);
    poll_pointer(t.app, watch);
    set_state(false, false);
    poll_pointer(t.app, watch);
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(look_pause(watch), std::nullopt);
    input.pointer = shell::Point{11, 10};
    poll_pointer(t.app, watch);
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(look_pause(watch), look_fast_interval);
}

// The rhythm on the shell's timer, run tick by tick: 33 ms until 20 unchanged polls, then no
// timer at all; a reported move wakes it with a poll at once, and 33 ms again after that.
TEST_F(PointerWatchTest, SleepsAfter20UnchangedPollsAndWakesOnAMove) {
    input.pointer = shell::Point{10, 10};
    start_pointer_watch(t.app);
    std::vector<long> pauses;
    while (!t.shell.timers.empty() && pauses.size() < 100) {
        pauses.push_back(t.shell.timers.at(0).due.count());
        t.shell.fire_timers();
    }
    EXPECT_EQ(pauses, std::vector<long>(21, 33)); // before poll 1, then 20 unchanged polls
    EXPECT_EQ(input.pointer_queries, 21);

    input.pointer = shell::Point{12, 10};
    wake_pointer_watch(t.app);
    ASSERT_EQ(t.shell.timers.size(), 1u);
    EXPECT_EQ(t.shell.timers[0].due.count(), 0);
    t.shell.fire_timers();
    ASSERT_EQ(t.shell.timers.size(), 1u);
    EXPECT_EQ(t.shell.timers[0].due.count(), 33);
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls().back(), look("-988.0, -490.0, false, 0.0094, 0.0125"));
}

// A still pointer costs nothing: once asleep no timer runs and the pointer is not asked, however
// long it rests, and a move that nobody reports is not seen.
TEST_F(PointerWatchTest, AStillPointerIsNotPolled) {
    input.pointer = shell::Point{10, 10};
    start_pointer_watch(t.app);
    for (int i = 0; i < 200; ++i)
        t.shell.fire_timers();
    EXPECT_TRUE(t.shell.timers.empty());
    EXPECT_EQ(input.pointer_queries, 1 + look_fast_polls);
    input.pointer = shell::Point{500, 10};
    for (int i = 0; i < 200; ++i)
        t.shell.fire_timers();
    EXPECT_EQ(input.pointer_queries, 1 + look_fast_polls);
    EXPECT_EQ(calls().size(), 1u);
}

// Moves arrive by the hundred a second: while the watch is awake they schedule nothing.
TEST_F(PointerWatchTest, WakesWhileAwakeStartNoSecondTimer) {
    input.pointer = shell::Point{10, 10};
    start_pointer_watch(t.app);
    for (int i = 0; i < 50; ++i)
        wake_pointer_watch(t.app);
    EXPECT_EQ(t.shell.timers.size(), 1u);
    t.shell.fire_timers();
    for (int i = 0; i < 50; ++i)
        wake_pointer_watch(t.app);
    EXPECT_EQ(t.shell.timers.size(), 1u);
}

// A move reported while the last poll before sleep is asking for the pointer: that poll saw the
// old position and the move's wake found the watch awake, so the watch must stay awake to see it.
TEST_F(PointerWatchTest, AMoveDuringTheLastPollKeepsTheWatchAwake) {
    input.pointer = shell::Point{10, 10};
    start_pointer_watch(t.app);
    for (int i = 0; i < look_fast_polls; ++i)
        t.shell.fire_timers();
    ASSERT_EQ(t.shell.timers.size(), 1u); // the 20th unchanged poll is next
    input.on_pointer_query = [this] {
        input.on_pointer_query = nullptr;
        wake_pointer_watch(t.app); // the move happens after the position was read
    };
    input.pointer = shell::Point{10, 10};
    t.shell.fire_timers();
    input.pointer = shell::Point{40, 10};
    ASSERT_EQ(t.shell.timers.size(), 1u);
    EXPECT_EQ(t.shell.timers[0].due, look_fast_interval);
    t.shell.fire_timers();
    EXPECT_EQ(calls().size(), 2u);
}

// Showing the cat or ending the stretch wakes the watch: the pointer may have moved while it
// slept with nothing to look at.
TEST_F(PointerWatchTest, ShowingTheCatWakesTheWatch) {
    input.pointer = shell::Point{10, 10};
    set_state(true, false);
    start_pointer_watch(t.app);
    t.shell.fire_timers();
    EXPECT_TRUE(t.shell.timers.empty());
    input.pointer = shell::Point{30, 10};
    set_cat_visible(t.app, true);
    ASSERT_EQ(t.shell.timers.size(), 1u);
    t.shell.fire_timers();
    EXPECT_EQ(calls(), std::vector<std::string>{look("-970.0, -490.0, false, 0.0234, 0.0125")});

    for (int i = 0; i < 30; ++i)
        t.shell.fire_timers();
    EXPECT_TRUE(t.shell.timers.empty());
    set_cat_visible(t.app, false);
    EXPECT_TRUE(t.shell.timers.empty()); // hiding gives it nothing to look at

    set_cat_visible(t.app, true);
    set_state(false, true); // lying across the screen: the watch goes back to sleep
    t.shell.fire_timers();
    ASSERT_TRUE(t.shell.timers.empty());
    input.pointer = shell::Point{60, 10};
    exit_takeover(t.app);
    // The watch's poll, beside the timer that ends the window's settling time at its desk.
    ASSERT_EQ(std::count_if(t.shell.timers.begin(), t.shell.timers.end(),
                            [](const FakeTimer& timer) { return timer.due < 1s; }),
              1);
    t.shell.fire_timers();
    EXPECT_EQ(calls().back(), look("-940.0, -490.0, false, 0.0469, 0.0125"));
}

// The watch runs on the main loop: nothing is polled until the timer runs, and every poll is
// one run of it.
TEST_F(PointerWatchTest, PollsOnlyWhenTheTimerRuns) {
    input.pointer = shell::Point{10, 10};
    start_pointer_watch(t.app);
    EXPECT_EQ(input.pointer_queries, 0);
    EXPECT_TRUE(calls().empty());
    t.shell.fire_timers();
    t.shell.fire_timers();
    EXPECT_EQ(input.pointer_queries, 2);
    EXPECT_EQ(calls().size(), 1u);
}
