/*
 * Tests the cat window's page over its life: the start script it is given, what follows when its
 * page process ends or its window is closed or destroyed, and where it is first placed. OpenCat
 * opens the cat window and the tray as at start and expects both to succeed. injected_store reads
 * back the store JSON written into the window's start script, which is what a reloaded page starts
 * from. Reloads after a page ends are spaced by page_reload_delay over a list of recent reload
 * times; on_cat_page_ended either reloads at once or leaves one timer in the fake shell.
 */
#include "fake_tray.h"
#include "scoped_env.h"
#include "text_file.h"

#include "core/windows.h"
#include "main/cat_messages.h"
#include "main/cat_page.h"
#include "main/keyboard_sound.h"
#include "main/placement.h"
#include "main/startup.h"
#include "menu/tray.h"
#include "shell/gl_renderer.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

namespace {

// The store object the cat page would read from its window's start script.
json injected_store(const FakeWindow& cat) {
    // The store is taken from after this prefix up to the next semicolon and newline, so the
    // script must end that statement with ";\n".
    const std::string prefix = "window.__WT_STORE = ";
    const std::string& script = cat.look.init_script;
    auto start = script.find(prefix);
    EXPECT_NE(start, std::string::npos);
    start += prefix.size();
    return json::parse(script.substr(start, script.find(";\n", start) - start));
}

// A companion whose cat window was opened as at start and whose tray exists.
struct OpenCat : TrayTestApp {
    explicit OpenCat(Prefs prefs = {}) : TrayTestApp(std::move(prefs)) {
        // Both return nothing on success and an error text otherwise.
        EXPECT_EQ(open_cat_window(app), std::nullopt);
        EXPECT_EQ(create_tray(app), std::nullopt);
    }
    // at() throws if no window named cat exists.
    FakeWindow& cat() { return shell.windows.at("cat"); }
    void state(json msg) {
        // Setting the type here lets callers pass only a state's fields.
        msg["type"] = "state";
        handle_wt(app, msg, "cat");
    }
};

// A running focus state, which the tray shows in its tooltip and as Pause.
const json running = {{"mode", "focus"}, {"time", "24:59"}, {"running", true}, {"fresh", false}};

} // namespace

TEST(CatPageStore, EveryLoadOfThePageStartsFromTheStoreAsItIsNow) {
    Prefs prefs;
    prefs.store["wt-today"] = R"({"count":0})";
    OpenCat t(prefs);
    EXPECT_EQ(injected_store(t.cat()), (json{{"wt-today", R"({"count":0})"}}));

    // These saves arrive after the window opened, yet the next check finds them in the start
    // script, so a save rewrites it at once.
    handle_wt(t.app, {{"type", "save"}, {"key", "wt-today"}, {"value", R"({"count":1})"}}, "cat");
    handle_wt(t.app, {{"type", "save"}, {"key", "wt-cycle"}, {"value", "1"}}, "cat");
    // Whatever reloads the page next (a crash, the engine) finds the counted session.
    EXPECT_EQ(injected_store(t.cat()), (json{{"wt-today", R"({"count":1})"}, {"wt-cycle", "1"}}));
    flush_prefs(*t.app.shared);
    EXPECT_EQ(load_prefs(t.dir).store.at("wt-today"), R"({"count":1})");
}

// The page learns from its start script whether its frames are painted in software or by a
// graphics card, and so which cadence its cat moves at.
TEST(CatPagePainting, TheStartScriptSaysHowThePageIsPainted) {
    for (bool cpu : {false, true}) {
        // The CPU-painting variable decides the script's first line: software when it is "1", gpu
        // otherwise.
        ScopedEnv painting(shell::cpu_painting_variable, cpu ? "1" : nullptr);
        OpenCat t;
        const std::string& script = t.cat().look.init_script;
        EXPECT_TRUE(script.starts_with(cpu ? "window.__WT_PAINT = 'software';\n"
                                           : "window.__WT_PAINT = 'gpu';\n"))
            << script.substr(0, 60);
        EXPECT_NE(script.find("window.__WT_DESKTOP = true;"), std::string::npos);
    }
}

TEST(CatPageProcessEnds, TheWindowReturnsToItsPlaceAndThePageLoadsAgainFromTheStore) {
    OpenCat t;
    t.cat().shown = true;
    t.state(running);
    ASSERT_EQ(t.tray.tooltip, "Quillory \u00b7 Focus 24:59");
    shell::Point before = t.cat().position;
    // Stretching sets the takeover, and the save is made during it, so both must survive the page
    // ending.
    handle_wt(t.app, {{"type", "expand"}}, "cat");
    handle_wt(t.app, {{"type", "save"}, {"key", "wt-today"}, {"value", "{\"count\":2}"}}, "cat");
    ASSERT_TRUE(t.app.shared->host.takeover);

    // After the page process ends the window is back at its place and compact 240 by 236 size
    // without backdrop, and its page has loaded a second time, the first being at opening.
    t.shell.end_page_process("cat");
    EXPECT_FALSE(t.app.shared->host.takeover);
    EXPECT_EQ(t.cat().position, before);
    EXPECT_EQ(t.cat().size, (shell::Size{240, 236}));
    EXPECT_FALSE(t.cat().backdrop);
    EXPECT_EQ(t.cat().loads, 2);
    EXPECT_EQ(injected_store(t.cat()).at("wt-today"), "{\"count\":2}");
    // The tray no longer shows a timer that died with the page, and follows the new page.
    EXPECT_TRUE(t.app.shared->host.last_state.is_null());
    EXPECT_EQ(t.tray.tooltip, "Quillory");
    EXPECT_EQ(t.tray.labels["go"], "Start");
    t.state(running);
    EXPECT_EQ(t.tray.labels["go"], "Pause");
}

TEST(CatPageProcessEnds, ThePageComesBackAtMostThreeTimesAMinute) {
    OpenCat t;
    // The window's opening is load 1; three immediate reloads bring it to 4 with no timer.
    for (int i = 0; i < 3; ++i)
        on_cat_page_ended(t.app, steady_clock::now());
    EXPECT_EQ(t.cat().loads, 4);
    EXPECT_TRUE(t.shell.timers.empty());

    // The fourth end in a minute is delayed; the fifth adds no second timer, and the one reload
    // serves both.
    on_cat_page_ended(t.app, steady_clock::now());
    on_cat_page_ended(t.app, steady_clock::now()); // the reload to come serves this one too
    EXPECT_EQ(t.cat().loads, 4);
    ASSERT_EQ(t.shell.timers.size(), 1u);
    // Due within the minute, once the oldest of the three reloads ages out.
    EXPECT_GT(t.shell.timers[0].due, seconds(55));
    EXPECT_LE(t.shell.timers[0].due, seconds(60));

    // A save made before the timer fires is in the store the reloaded page gets.
    handle_wt(t.app, {{"type", "save"}, {"key", "wt-cycle"}, {"value", "3"}}, "cat");
    t.shell.fire_timers();
    EXPECT_TRUE(t.shell.timers.empty());
    EXPECT_EQ(t.cat().loads, 5);
    EXPECT_EQ(injected_store(t.cat()).at("wt-cycle"), "3");
}

// The reloaded page gets the user's own sample back, but reading and encoding it (up to 8 MiB)
// is a task's: the main thread, which reloads the page, never waits for it.
TEST(CatPageProcessEnds, TheOwnSampleComesBackFromATaskNotFromTheMainThread) {
    Prefs prefs;
    prefs.keyboard = "mine.wav";
    OpenCat t(prefs);
    write_text(t.dir / keyboard_sample_name, "RIFF");
    std::promise<std::thread::id> given;
    // std::exchange lets only the first load set the promise, as a second set_value would throw.
    bool once = false;
    t.shell.on_eval = [&](const std::string&, const std::string& script) {
        if (script.starts_with("__kb.load(") && !std::exchange(once, true))
            given.set_value(std::this_thread::get_id());
    };
    t.shell.end_page_process("cat");
    EXPECT_EQ(t.cat().loads, 2);
    auto future = given.get_future();
    ASSERT_EQ(future.wait_for(seconds(10)), std::future_status::ready) << "no sample was given";
    EXPECT_NE(future.get(), std::this_thread::get_id());
    // The last script loads the file's bytes as a base64 WAV data URL.
    EXPECT_EQ(t.shell.evals.back(), (std::pair<std::string, std::string>{
                                        "cat", "__kb.load([\"data:audio/wav;base64,UklGRg==\"])"}));
}

TEST(CatPageProcessEnds, ReloadDelayKeepsThreeInAnyMinute) {
    const auto t0 = steady_clock::time_point{} + seconds(1000);
    struct Case {
        const char* name;
        std::vector<int> recent_s; // seconds after t0
        int now_s;
        milliseconds delay;
        std::size_t kept;
    };
    // The cases show the rule: times a minute old or more are dropped and the rest kept, and while
    // three or more remain the wait lasts until the third newest is a minute old; with 0, 5, 10
    // and 15 at 30 that is 5 plus 60 minus 30, 35 seconds.
    const Case cases[] = {
        {"none yet", {}, 0, milliseconds(0), 0},
        {"two in the minute", {0, 10}, 20, milliseconds(0), 2},
        {"three in the minute: wait for the oldest to age", {0, 10, 20}, 30, seconds(30), 3},
        {"the oldest just aged out", {0, 10, 20}, 60, milliseconds(0), 2},
        {"old ones are dropped", {-200, -100, 0, 10}, 20, milliseconds(0), 2},
        {"four kept only while young", {0, 5, 10, 15}, 30, seconds(35), 4},
    };
    for (const Case& c : cases) {
        std::vector<steady_clock::time_point> recent;
        for (int s : c.recent_s)
            recent.push_back(t0 + seconds(s));
        EXPECT_EQ(page_reload_delay(recent, t0 + seconds(c.now_s)), c.delay) << c.name;
        EXPECT_EQ(recent.size(), c.kept) << c.name;
    }
}

TEST(CatWindowClose, ACloseRequestHidesTheCatAsTheTrayDoes) {
    OpenCat t;
    t.cat().shown = true;
    // Closing hides the window but keeps it, saves cat_hidden and makes the tray offer to show the
    // cat.
    t.shell.request_close("cat");
    ASSERT_TRUE(t.shell.window_exists("cat"));
    EXPECT_FALSE(t.cat().shown);
    flush_prefs(*t.app.shared);
    EXPECT_TRUE(load_prefs(t.dir).cat_hidden);
    EXPECT_EQ(t.tray.labels["cat"], "Show cat");

    // The tray's cat entry shows the window again and clears cat_hidden.
    handle_menu_event(t.app, "cat");
    EXPECT_TRUE(t.cat().shown);
    flush_prefs(*t.app.shared);
    EXPECT_FALSE(load_prefs(t.dir).cat_hidden);
}

TEST(CatWindowClose, DuringABreakTheStretchStaysUntilItEndsAndThenTheCatHides) {
    OpenCat t;
    t.cat().shown = true;
    handle_wt(t.app, {{"type", "expand"}}, "cat");
    // During a stretch the close is remembered as cat_hidden at once, but the window stays shown
    // until compact ends the takeover.
    t.shell.request_close("cat");
    EXPECT_TRUE(t.cat().shown);
    EXPECT_TRUE(t.app.shared->host.takeover);
    flush_prefs(*t.app.shared);
    EXPECT_TRUE(load_prefs(t.dir).cat_hidden);

    handle_wt(t.app, {{"type", "compact"}}, "cat");
    EXPECT_FALSE(t.app.shared->host.takeover);
    EXPECT_FALSE(t.cat().shown);
}

TEST(CatWindowGone, WhileAcrossTheScreenLeavesNoTakeoverAndNoTimerBehind) {
    OpenCat t;
    t.cat().shown = true;
    t.state(running);
    handle_wt(t.app, {{"type", "expand"}}, "cat");
    ASSERT_TRUE(t.app.shared->host.takeover);

    // Destroying the stretched window ends the takeover and resets the state and tray as a page
    // end does.
    t.shell.destroy("cat");
    EXPECT_FALSE(t.app.shared->host.takeover);
    EXPECT_TRUE(t.app.shared->host.last_state.is_null());
    EXPECT_EQ(t.tray.tooltip, "Quillory");
    EXPECT_EQ(t.tray.labels["go"], "Start");
}

TEST(CatWindowOpening, TheFirstPlacementInTheCornerIsSaved) {
    OpenCat t;
    // The first position is worked out from the 1280 by 800 monitor and written to the preferences
    // as cat_pos.
    EXPECT_EQ(t.cat().position, (shell::Point{1280 - 260, 800 - 246}));
    flush_prefs(*t.app.shared);
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (std::array<int32_t, 2>{1280 - 260, 800 - 246}));
    EXPECT_TRUE(t.cat().shown);

    Prefs hidden;
    hidden.cat_hidden = true;
    // A saved cat_hidden opens the window without showing it.
    OpenCat h(hidden);
    EXPECT_FALSE(h.cat().shown);
}
