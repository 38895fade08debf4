/*
 * Tests the panel from message to effect: how a message's path is read and which menu entry it
 * selects, what each press does to the cat window and the saved preferences, the redraw a press
 * schedules, the panel window and its refresh loop, and the script that pushes the menu model and
 * history to the page. PanelApp builds a shell with a 1280 by 800 monitor, the cat window and the
 * panel, then clears the call log so each test sees only its own calls. Effects are read from the
 * shell's evals, calls, timers and windows, with timers fired and posted tasks run by hand.
 */
#include "config_home.h"
#include "fake_shell.h"

#include "core/bridge.h"
#include "core/windows.h"
#include "main/placement.h"
#include "menu/panel.h"
#include "menu/panel_command.h"
#include "update/autostart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

using nlohmann::json;
using namespace menu_action;
using namespace std::chrono_literals;

namespace {

// A running program's windows: the cat on its monitor and the open panel.
struct PanelApp : TestApp {
    explicit PanelApp(Prefs prefs = {}) : TestApp(std::move(prefs)) {
        shell.monitors = {make_monitor(0, 0, 1280, 800)};
        (void)shell.create_window(cat_window(""));
        (void)shell.create_window(framed_window(panel_label, "panel.html", 780, 540));
        // Clearing here keeps the two creations out of counts such as the single create of the
        // sites editor.
        shell.calls.clear();
    }
    void send(const json& msg) { panel_command(app, msg); }
    std::vector<std::string> cat_evals() const {
        std::vector<std::string> out;
        for (const auto& [label, script] : shell.evals)
            if (label == cat_label) out.push_back(script);
        return out;
    }
    // Counts only render scripts sent to the panel; each match adds 1 through the bool.
    std::size_t panel_pushes() const {
        std::size_t n = 0;
        for (const auto& [label, script] : shell.evals)
            n += label == panel_label && script.starts_with("window.PANEL && PANEL.render(");
        return n;
    }
};

} // namespace

// Only entries parsed as non-negative integers are kept, each bad one dropped alone: 2.0 and 2e0
// read as floats, 1e30 too, while the largest 64-bit unsigned value stays. A path that is not an
// array, no path, or a message that is not an object gives nullopt; an empty array gives an empty
// path.
TEST(PanelPath, KeepsOnlyPlainWholeNumbers) {
    struct Case {
        std::string msg;
        std::optional<MenuPath> path;
    };
    const Case cases[] = {
        {R"({"path":[4,1]})", MenuPath{4, 1}},
        {R"({"path":[-1,2]})", MenuPath{2}},
        {R"({"path":[2.5]})", MenuPath{}},
        {R"({"path":[2.0]})", MenuPath{}},
        {R"({"path":[2e0]})", MenuPath{}},
        {R"({"path":["2",null,true,[1],{"a":1},3]})", MenuPath{3}},
        {R"({"path":[1e30, 0]})", MenuPath{0}},
        {R"({"path":[18446744073709551615]})", MenuPath{18446744073709551615ull}},
        {R"({"path":[]})", MenuPath{}},
        {R"({"path":"2"})", std::nullopt},
        {R"({"path":{"0":2}})", std::nullopt},
        {R"({"ready":false})", std::nullopt},
        {R"([2])", std::nullopt},
        {R"(2)", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panel_path(json::parse(c.msg)), c.path) << c.msg;
}

TEST(PanelWalk, SelectsOnlyEnabledEntriesInsideTheTree) {
    HostState host;
    host.prefs.swat_on = false;
    host.prefs.keyboard = "purr.wav";
    // Paths below index the model built with the guard off and an own sample set, which is why the
    // guard styles and the sample's information entry select nothing.
    auto model = menu_model(host, false);
    struct Case {
        MenuPath path;
        std::optional<MenuAction> action;
    };
    const Case cases[] = {
        {{2}, Js{cat_calls::reset()}},
        {{4, 1}, Js{cat_calls::mode("short")}},
        {{17, 0}, SetGoal{2}},
        {{24, 0}, ToggleGuard{}},
        {{24, 6}, EditSites{}},
        {{}, std::nullopt},
        {{4}, std::nullopt},       // a submenu
        {{0}, std::nullopt},       // the disabled status line
        {{99}, std::nullopt},      // past the end
        {{8, 0}, std::nullopt},    // no coats yet
        {{2, 0}, std::nullopt},    // deeper than the tree
        {{4, 1, 0}, std::nullopt}, // deeper than the tree
        {{24, 2}, std::nullopt},   // a style while the guard is off
        {{21, 5}, std::nullopt},   // the own sample's information entry
        {{18446744073709551615ull}, std::nullopt},
        {{5}, std::nullopt}, // a separator
    };
    // An action comes back only for an enabled leaf at exactly the path's depth; a submenu,
    // separator, disabled line, index past the end or a path too deep gives nullopt.
    for (const Case& c : cases)
        EXPECT_EQ(selected_action(model, c.path), c.action) << ::testing::PrintToString(c.path);
}

TEST(PanelCommand, ReadinessRendersAndActsOnNothing) {
    // Unlike a press, readiness pushes at once and leaves no timer; its path is not acted on.
    PanelApp t;
    t.send({{"ready", true}, {"path", {2}}});
    EXPECT_EQ(t.panel_pushes(), 1u);
    EXPECT_TRUE(t.cat_evals().empty());
    EXPECT_TRUE(t.shell.timers.empty()); // no delayed redraw
}

TEST(PanelCommand, PressesActThenRedrawLater) {
    struct Case {
        json msg;
        std::vector<std::string> cat;
        bool redraw;
    };
    // A redraw is scheduled whenever panel_path gives a path, even one that selects nothing, as
    // for 2.5, which reads as an empty path, or 99; only a message with no readable path schedules
    // none.
    const Case cases[] = {
        {{{"path", {2}}}, {"window.WT && WT.reset()"}, true},
        {{{"path", {-1, 2}}}, {"window.WT && WT.reset()"}, true},
        {{{"path", {4, 1}}}, {"window.WT && WT.mode(\"short\")"}, true},
        {{{"path", {14, 2}}}, {"window.WT && WT.set(\"focus\", 25)"}, true},
        {{{"path", {2.5}}}, {}, true},
        {{{"path", {4}}}, {}, true},
        {{{"path", {0}}}, {}, true},
        {{{"path", {99}}}, {}, true},
        {{{"path", "2"}}, {}, false},
        {{{"ready", false}}, {}, false},
        {json::array({2}), {}, false},
    };
    for (const Case& c : cases) {
        PanelApp t;
        t.send(c.msg);
        EXPECT_EQ(t.cat_evals(), c.cat) << c.msg;
        EXPECT_EQ(t.panel_pushes(), 0u) << c.msg; // not at once
        ASSERT_EQ(t.shell.timers.size(), c.redraw ? 1u : 0u) << c.msg;
        if (!c.redraw) continue;
        EXPECT_EQ(t.shell.timers[0].due, 150ms);
        // Firing the timer by hand stands for the 150 ms passing.
        t.shell.fire_timers();
        EXPECT_EQ(t.panel_pushes(), 1u) << c.msg;
        EXPECT_TRUE(t.shell.timers.empty()) << c.msg; // once only
    }
}

TEST(PanelCommand, RedrawAfterThePanelClosedDoesNothing) {
    PanelApp t;
    t.send({{"path", {2}}});
    t.shell.close_window(panel_label);
    // The press's redraw, fired after the panel is closed, finds nothing to render.
    t.shell.fire_timers();
    EXPECT_EQ(t.panel_pushes(), 0u);
}

TEST(PanelActions, SettingsChangesAreSaved) {
    PanelApp t;
    t.send({{"path", {17, 5}}}); // 8 sessions
    t.send({{"path", {24, 0}}}); // guard: missing counts as on, so off
    // Changes reach the file only once flushed, so the load below reads what the presses saved.
    flush_prefs(*t.app.shared);
    Prefs saved = load_prefs(t.dir);
    EXPECT_EQ(saved.goal, 8);
    EXPECT_EQ(saved.swat_on, false);

    t.send({{"path", {24, 3}}}); // a style while the guard is off: nothing
    t.send({{"path", {24, 0}}});
    t.send({{"path", {24, 3}}}); // strict
    flush_prefs(*t.app.shared);
    saved = load_prefs(t.dir);
    EXPECT_EQ(saved.swat_on, true);
    EXPECT_EQ(saved.swat_style, "strict");
    // The reloaded preferences equal the ones in memory, so the round trip neither loses nor adds
    // a field.
    EXPECT_EQ(saved, t.app.shared->host.prefs);
}

TEST(PanelActions, KeyboardSoundPresetsAreSavedAndLoadedIntoThePlayer) {
    PanelApp t;
    t.send({{"path", {21, 2}}}); // Deep
    // A preset is stored with a `builtin:` prefix and Off clears the stored choice; each also
    // sends the player its script in the cat window.
    EXPECT_EQ(t.app.shared->host.prefs.keyboard, "builtin:deep");
    t.send({{"path", {21, 0}}}); // Off
    EXPECT_EQ(t.app.shared->host.prefs.keyboard, std::nullopt);
    EXPECT_EQ(t.cat_evals(), (std::vector<std::string>{
                                 R"(__kb.preset("deep").then(() => __kb.play()))", "__kb.off()"}));

    // With the cat window closed the choice is still saved, but no script is sent: the count stays
    // at 2.
    t.shell.close_window(cat_label);
    t.send({{"path", {21, 1}}}); // Classic, with no cat window to play it
    flush_prefs(*t.app.shared);
    EXPECT_EQ(load_prefs(t.dir).keyboard, "builtin:classic");
    EXPECT_EQ(t.cat_evals().size(), 2u);
}

TEST(PanelActions, ChoosingAnAudioFileAsksOffTheCallersThread) {
    PanelApp t;
    // The promise records which thread the file chooser was asked on; the five-second wait fails
    // the test instead of hanging if it is never asked.
    std::promise<std::thread::id> asked;
    t.shell.on_choose_file = [&](const shell::FileChoice&) -> std::optional<std::string> {
        asked.set_value(std::this_thread::get_id());
        return std::nullopt; // the user cancels
    };
    t.send({{"path", {21, 5}}}); // "Choose Audio File…" while no own sample is stored
    auto answer = asked.get_future();
    ASSERT_EQ(answer.wait_for(5s), std::future_status::ready);
    EXPECT_NE(answer.get(), std::this_thread::get_id());
}

TEST(PanelActions, ShowCatSwitchHidesAndShowsTheCat) {
    PanelApp t;
    (void)t.shell.show_window(cat_label);
    // The switch takes effect only when posted tasks run; the same entry shows the cat again and
    // clears cat_hidden.
    t.send({{"path", {6}}});
    t.shell.run_posted();
    EXPECT_FALSE(t.shell.find(cat_label)->shown);
    EXPECT_TRUE(t.app.shared->host.prefs.cat_hidden);
    t.send({{"path", {6}}});
    t.shell.run_posted();
    EXPECT_TRUE(t.shell.find(cat_label)->shown);
    EXPECT_FALSE(t.app.shared->host.prefs.cat_hidden);
}

TEST(PanelActions, MoveToCornerUnlessTheCatLiesAcrossTheScreen) {
    PanelApp t;
    (void)t.shell.set_outer_position(cat_label, {10, 10});
    t.send({{"path", {7}}});
    t.shell.run_posted();
    // From (10, 10) the cat goes to the bottom-right of the 1280 by 800 monitor, placed 260 in
    // from the right and 246 up from the bottom.
    EXPECT_EQ(t.shell.find(cat_label)->position, (shell::Point{1280 - 260, 800 - 246}));

    (void)t.shell.set_outer_position(cat_label, {10, 10});
    // With a takeover set, the same press leaves the window where it is.
    t.app.shared->host.takeover = Takeover{{10, 10}, {240, 236}};
    t.send({{"path", {7}}});
    t.shell.run_posted();
    EXPECT_EQ(t.shell.find(cat_label)->position, (shell::Point{10, 10}));
}

// The panel's commands come on a worker thread, and a break starts on the main thread: the cat
// window's own commands are carried there, and look for a stretch only once they run, so a break
// that starts between the press and the move keeps its window across the screen.
TEST(PanelActions, CatWindowCommandsRunOnTheMainThreadAfterABreakThatStartedFirst) {
    // Index 6 is the show switch and 7 the corner move, as in the tests above.
    for (const std::string entry : {"Show cat on desktop", "Move cat to bottom-right corner"}) {
        const bool toggle = entry == "Show cat on desktop";
        PanelApp t;
        (void)t.shell.set_outer_position(cat_label, {10, 10});
        (void)t.shell.show_window(cat_label);
        t.send({{"path", {toggle ? 6 : 7}}});
        t.shell.calls.clear();
        // Before posted tasks run nothing has changed: the press only queued its work.
        EXPECT_TRUE(t.shell.find(cat_label)->shown) << entry << ": acted off the main thread";
        EXPECT_EQ(t.shell.find(cat_label)->position, (shell::Point{10, 10})) << entry;
        EXPECT_FALSE(t.app.shared->host.prefs.cat_hidden) << entry;

        enter_takeover(t.app); // the break the main thread handles first
        // Clearing after the takeover starts leaves only the calls the queued commands make, none
        // of which may move, resize or hide the window.
        t.shell.calls.clear();
        t.shell.run_posted();
        const FakeWindow& cat = *t.shell.find(cat_label);
        EXPECT_TRUE(cat.shown) << entry;
        // The window keeps the takeover's full-monitor bounds, 1280 by 800 at the origin.
        EXPECT_EQ(cat.position, (shell::Point{0, 0})) << entry;
        EXPECT_EQ(cat.size, (shell::Size{1280, 800})) << entry;
        for (const std::string& call : t.shell.calls)
            EXPECT_FALSE(call.starts_with("move") || call.starts_with("bounds") ||
                         call.starts_with("hide"))
                << entry << ": " << call;
        // Hidden from the panel during the break, the cat is hidden once it ends.
        EXPECT_EQ(t.app.shared->host.prefs.cat_hidden, toggle) << entry;
    }
}

TEST(PanelActions, EditSitesOpensOneEditorThenFocusesIt) {
    PanelApp t;
    t.send({{"path", {24, 6}}});
    t.send({{"path", {24, 6}}});
    // The second press finds the editor open and only focuses it.
    EXPECT_EQ(std::count(t.shell.calls.begin(), t.shell.calls.end(), "create sites"), 1);
    EXPECT_EQ(t.shell.calls.back(), "focus sites");
    EXPECT_EQ(t.shell.find(sites_label)->look.page, "sites.html");
}

TEST(PanelActions, OpenAtLoginFlipsTheAutostartEntry) {
    ConfigHome home;
    PanelApp t;
    // Entry 25 shows the autostart state through its on flag, and each press flips it.
    EXPECT_FALSE(build_menu_model(t.app)[25].on);
    t.send({{"path", {25}}});
    EXPECT_TRUE(autostart_enabled());
    EXPECT_TRUE(build_menu_model(t.app)[25].on);
    t.send({{"path", {25}}});
    EXPECT_FALSE(autostart_enabled());
}

TEST(PanelActions, QuitClosesThePanelAndEndsWithZero) {
    PanelApp t;
    // The press also leaves its delayed redraw, fired below.
    t.send({{"path", {28}}});
    EXPECT_FALSE(t.shell.window_exists(panel_label));
    EXPECT_EQ(t.shell.exit_code, 0);
    t.shell.fire_timers(); // the delayed redraw finds no panel
    EXPECT_EQ(t.panel_pushes(), 0u);
}

TEST(PanelActions, AnInstallationIsClaimedOnce) {
    PanelApp t;
    // A claim succeeds only from UpdateAvailable, returning its release and moving the status to
    // UpdateInstalling; a second claim then gets nothing.
    EXPECT_FALSE(claim_release(t.app));
    Release release{"1.4.0", 140, "ab", "https://example.invalid/setup"};
    t.app.shared->host.update_status = UpdateAvailable{release};
    EXPECT_EQ(claim_release(t.app), release);
    EXPECT_TRUE(std::holds_alternative<UpdateInstalling>(t.app.shared->host.update_status));
    EXPECT_FALSE(claim_release(t.app));
    // While it installs, the entry is disabled and a press changes nothing.
    t.send({{"path", {27}}});
    EXPECT_TRUE(std::holds_alternative<UpdateInstalling>(t.app.shared->host.update_status));
}

TEST(PanelActions, InstallUpdateIsClaimedInOneHoldUnderRacingPresses) {
    PanelApp t;
    t.app.shared->host.update_status = UpdateAvailable{{"1.4.0", 140, "ab", "u"}};
    // Atomic so the eight threads' increments are all counted; exactly one claim may succeed.
    std::atomic<int> claimed = 0;
    std::vector<std::thread> presses;
    for (int i = 0; i < 8; ++i)
        presses.emplace_back([&] { claimed += claim_release(t.app).has_value(); });
    for (auto& p : presses)
        p.join();
    EXPECT_EQ(claimed, 1);
}

TEST(PanelWindow, OpensOnceAt780By540AndThenComesForward) {
    TestApp t;
    open_panel(t.app);
    FakeWindow* panel = t.shell.find(panel_label);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->look.page, "panel.html");
    EXPECT_EQ(panel->look.title, "Quillory");
    EXPECT_EQ(panel->look.init_script, bridge_script());
    EXPECT_EQ(panel->size, (shell::Size{780, 540}));
    EXPECT_TRUE(panel->look.centered && panel->look.decorated && panel->look.visible);
    EXPECT_FALSE(panel->look.resizable || panel->look.maximizable);
    ASSERT_EQ(t.shell.timers.size(), 1u);

    // A second open only focuses the existing window, as the call log shows.
    open_panel(t.app);
    EXPECT_EQ(t.shell.calls, (std::vector<std::string>{"create panel", "focus panel"}));
    EXPECT_EQ(t.shell.timers.size(), 1u); // no second loop
}

TEST(PanelWindow, RefreshLoopPushesEverySecondWhileTheWindowExists) {
    TestApp t;
    open_panel(t.app);
    ASSERT_EQ(t.shell.timers.size(), 1u);
    // The first push is due at once, later ones every 1000 ms.
    EXPECT_EQ(t.shell.timers[0].due, 0ms);
    // Each fire pushes once and sets the next timer; after a close request the next fire pushes
    // nothing and sets none.
    t.shell.fire_timers();
    t.shell.fire_timers();
    EXPECT_EQ(t.shell.evals.size(), 2u);
    ASSERT_EQ(t.shell.timers.size(), 1u);
    EXPECT_EQ(t.shell.timers[0].due, 1000ms);
    t.shell.request_close(panel_label);
    t.shell.fire_timers();
    EXPECT_EQ(t.shell.evals.size(), 2u);
    EXPECT_TRUE(t.shell.timers.empty());
}

TEST(PanelWindow, AFailedBuildStartsNoLoop) {
    TestApp t;
    t.shell.build_error = "no display";
    // With the window never built there is no loop, and a direct render finds no panel to push to.
    open_panel(t.app);
    EXPECT_TRUE(t.shell.timers.empty());
    render_panel(t.app);
    EXPECT_TRUE(t.shell.evals.empty());
}

TEST(PanelRender, PushesTheModelAndTheHistoryWrittenAgain) {
    struct Case {
        std::optional<json> stored;
        std::string pushed;
    };
    const Case cases[] = {
        {std::nullopt, "{}"},
        {json("{"), "{}"},
        {json("[1,2]"), "[1,2]"},
        {json(" { \"2024-01-02\" : {\"count\": 2, \"minutes\": 50} } "),
         R"({"2024-01-02":{"count":2,"minutes":50}})"},
        {json("{}]); alert(1); ([{"), "{}"},
        {json("\"</script>\u2028\""), R"("</script>\u2028")"},
        {json(5), "{}"},
        {json(json::object()), "{}"},
        {json(std::string(300, '[') + std::string(300, ']')), "{}"},
    };
    for (const Case& c : cases) {
        PanelApp t;
        if (c.stored) t.app.shared->host.prefs.store["wt-history"] = *c.stored;
        render_panel(t.app);
        ASSERT_EQ(t.shell.evals.size(), 1u);
        const auto& [label, script] = t.shell.evals[0];
        EXPECT_EQ(label, panel_label);
        std::string model = menu_to_json(build_menu_model(t.app)).dump(-1, ' ', true);
        EXPECT_EQ(script, "window.PANEL && PANEL.render(" + model + ", " + c.pushed + ")")
            << (c.stored ? c.stored->dump() : "none");
    }
}

TEST(PanelRender, NothingWithoutThePanelWindow) {
    TestApp t;
    render_panel(t.app);
    // Neither a direct render nor a scheduled one pushes without the panel window.
    refresh_panel_later(t.app);
    t.shell.fire_timers();
    EXPECT_TRUE(t.shell.evals.empty());
}

// The page tests draw the panel from the very push the host makes before the cat page has sent its
// first state, kept as a file beside them. Run with QUILLORY_WRITE_HOST_MODELS=1 to write it anew
// after a change of the model.
TEST(PanelPush, BeforeTheFirstStateIsTheOneThePageTestsDraw) {
    ConfigHome home; // start at login off, whatever the machine's own settings say
    PanelApp t;
    render_panel(t.app);
    ASSERT_EQ(t.panel_pushes(), 1u);
    const std::string prefix = "window.PANEL && PANEL.render(";
    const std::string script = t.shell.evals.back().second;
    ASSERT_TRUE(script.starts_with(prefix) && script.ends_with(")"));
    // Wrapping the call's two arguments in brackets parses them as one array: the model first,
    // then the history.
    json pushed =
        json::parse("[" + script.substr(prefix.size(), script.size() - prefix.size() - 1) + "]");
    ASSERT_EQ(pushed[0][0]["t"], "Focus \u00b7 \u2013"); // no state yet

    const std::filesystem::path file = std::filesystem::path(QUILLORY_SOURCE_DIR) / "tests" /
                                       "pages" / "host_models" / "panel_before_first_state.json";
    // With the variable set the file is written before the comparison below, so that run passes
    // and stores the new push.
    if (std::getenv("QUILLORY_WRITE_HOST_MODELS")) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << pushed.dump(2) << "\n";
    }
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    EXPECT_EQ(json::parse(in), pushed)
        << file << " is out of date: run the test with QUILLORY_WRITE_HOST_MODELS=1";
}
