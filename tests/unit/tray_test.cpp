/*
 * Tests the tray icon and its menu: texts derived from the last timer state, building the tray
 * when the companion starts, sending texts only when they change, the menu's actions, the cat
 * window's visibility, and that every thread the companion starts ends with its app. TrayTestApp
 * pairs the app with a fake tray and a fake shell that record each call. RunningTray builds a
 * shown cat window and the tray, then clears the record, so each test sees only its own calls. The
 * login entry and thread tests also read the real process's executable link and thread list.
 */
#include "config_home.h"
#include "fake_input.h"
#include "fake_tray.h"
#include "thread_count.h"

#include "core/windows.h"
#include "main/cat_messages.h"
#include "main/input_relay.h"
#include "main/placement.h"
#include "main/startup.h"
#include "menu/tray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

using nlohmann::json;

// Per the cases: the name alone shows when stopped and fresh, and fresh defaults to true; go reads
// Pause when running, Resume when paused but not fresh, and Start otherwise; a non-string time
// reads as empty and a non-boolean running as false.
TEST(TrayTexts, FollowTheLastTimerState) {
    struct Case {
        json state;
        bool cat_hidden;
        TrayTexts expected;
    };
    // The middle dot with a space each side separates the program name from the timer text.
    const std::string dot = " \u00b7 ";
    const Case cases[] = {
        {{{"mode", "long"}, {"time", "12:00"}, {"running", true}, {"fresh", false}},
         false,
         {"Quillory" + dot + "Long break 12:00", "Pause", "Hide cat"}},
        {{{"mode", "focus"}, {"time", "17:42"}, {"running", false}, {"fresh", false}},
         false,
         {"Quillory" + dot + "Focus 17:42 (paused)", "Resume", "Hide cat"}},
        {{{"mode", "short"}, {"time", "4:59"}, {"running", true}, {"fresh", true}},
         true,
         {"Quillory" + dot + "Short break 4:59", "Pause", "Show cat"}},
        // Stopped at full length: the plain name, whatever the mode.
        {{{"mode", "long"}, {"time", "15:00"}, {"running", false}, {"fresh", true}},
         false,
         {"Quillory", "Start", "Hide cat"}},
        // Missing or mistyped fields take their defaults.
        {{{"mode", "focus"}, {"time", "3:00"}, {"running", false}},
         false,
         {"Quillory", "Start", "Hide cat"}},
        {{{"time", "3:00"}, {"running", false}, {"fresh", "no"}},
         false,
         {"Quillory", "Start", "Hide cat"}},
        {{{"mode", "focus"}, {"running", true}},
         false,
         {"Quillory" + dot + "Focus ", "Pause", "Hide cat"}},
        {{{"mode", "nap"}, {"time", "1:00"}, {"running", true}},
         false,
         {"Quillory" + dot + "Focus 1:00", "Pause", "Hide cat"}},
        {{{"mode", 3}, {"time", 90}, {"running", "true"}, {"fresh", false}},
         false,
         {"Quillory" + dot + "Focus  (paused)", "Resume", "Hide cat"}},
        {nullptr, true, {"Quillory", "Start", "Show cat"}},
        {json::array({"running", true}), false, {"Quillory", "Start", "Hide cat"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tray_texts(c.state, c.cat_hidden), c.expected) << c.state.dump();
}

TEST(TraySetup, BuildsTheIconMainWithItsSevenEntries) {
    TrayTestApp t;
    // create_tray returns nullopt on success and an error text otherwise.
    ASSERT_EQ(create_tray(t.app), std::nullopt);
    ASSERT_TRUE(t.tray.request);
    const shell::TraySpec& request = *t.tray.request;
    EXPECT_EQ(request.id, "main");
    EXPECT_EQ(request.tooltip, "Quillory");
    EXPECT_FALSE(request.menu_on_left_click);
    // The fake's one red pixel, brought to the tray's size.
    std::vector<std::uint8_t> red;
    for (int i = 0; i < 64 * 64; ++i)
        red.insert(red.end(), {255, 0, 0, 255});
    EXPECT_EQ(request.icon.width, 64);
    EXPECT_EQ(request.icon.rgba, red);
    std::vector<std::string> menu;
    for (const auto& entry : request.menu)
        menu.push_back(entry.separator ? "---" : entry.id + "=" + entry.label);
    EXPECT_EQ(menu, (std::vector<std::string>{"go=Start", "cat=Hide cat", "skip=Skip", "---",
                                              "panel=Settings and stats\u2026", "---",
                                              "quit=Quit Quillory"}));
    // tray_items is read through std::atomic_load on its shared pointer; it holds the menu ids
    // that later label updates use.
    auto items = std::atomic_load(&t.app.tray_items);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->go, "go");
    EXPECT_EQ(items->cat, "cat");
}

TEST(TraySetup, ReportsWhatKeepsTheTrayFromBeingBuilt) {
    TrayTestApp refused;
    // The tray's own error text is passed through unchanged.
    refused.tray.create_error = "no session bus";
    EXPECT_EQ(create_tray(refused.app), "no session bus");

    TrayTestApp no_picture;
    no_picture.app.icon.reset();
    // Without a picture the tray is never asked to build; without a tray, an error still comes
    // back.
    EXPECT_TRUE(create_tray(no_picture.app));
    EXPECT_FALSE(no_picture.tray.request);

    TrayTestApp no_tray;
    no_tray.app.tray = nullptr;
    EXPECT_TRUE(create_tray(no_tray.app));
}

TEST(TraySetup, TextsReportedBeforeTheIconExistedAreAppliedOnceItDoes) {
    Prefs hidden;
    hidden.cat_hidden = true;
    TrayTestApp t(hidden);
    t.shell.create_window(cat_window(""));
    // A state posted before any tray exists is kept and applied once the tray is built, with the
    // label taken from the hidden preference.
    handle_wt(t.app, {{"type", "state"}, {"mode", "short"}, {"time", "3:00"}, {"running", true}},
              "cat");
    ASSERT_EQ(create_tray(t.app), std::nullopt);
    EXPECT_EQ(t.tray.tooltip, "Quillory \u00b7 Short break 3:00");
    EXPECT_EQ(t.tray.labels["go"], "Pause");
    EXPECT_EQ(t.tray.labels["cat"], "Show cat");

    TrayTestApp quiet;
    ASSERT_EQ(create_tray(quiet.app), std::nullopt);
    // With no state reported, building the tray sends no text updates of its own.
    EXPECT_TRUE(quiet.tray.calls.empty()); // no refresh at start of its own
}

TEST(TraySetup, StartOfTheCompanionBuildsTheTrayOrExitsWithOne) {
    TrayTestApp ok;
    start_companion(ok.app);
    EXPECT_TRUE(ok.tray.request);
    EXPECT_EQ(ok.shell.exit_code, std::nullopt);

    TrayTestApp failing;
    failing.tray.create_error = "no session bus";
    start_companion(failing.app);
    // A companion that cannot build its tray asks the shell to exit with code 1.
    EXPECT_EQ(failing.shell.exit_code, 1);
}

TEST(TraySetup, TheCompanionsStartOpensThePanelUnlessStartedAtLogin) {
    TrayTestApp at_start;
    start_companion(at_start.app);
    ASSERT_TRUE(at_start.shell.find(panel_label));
    EXPECT_EQ(at_start.shell.find(panel_label)->look.page, "panel.html");

    TrayTestApp at_login;
    // --autostart marks a start at login, which opens only the cat window.
    at_login.app.args.push_back("--autostart");
    start_companion(at_login.app);
    EXPECT_TRUE(at_login.shell.find(cat_label));
    EXPECT_FALSE(at_login.shell.find(panel_label));
    // Its tray entry and a left click on the icon open it then.
    handle_menu_event(at_login.app, "panel");
    EXPECT_TRUE(at_login.shell.find(panel_label));
    // Closing the panel first shows that the left button's release reopens it, not the earlier
    // menu entry.
    at_login.shell.close_window(panel_label);
    handle_tray_click(at_login.app, {shell::TrayEventKind::Click, shell::MouseButton::Left,
                                     shell::ButtonState::Up});
    EXPECT_TRUE(at_login.shell.find(panel_label));
}

// The login entry follows the program when it moves, but a start never makes one by itself.
TEST(TraySetup, TheCompanionsStartRewritesAnExistingLoginEntryOnly) {
    {
        TrayTestApp t;
        t.app.args.push_back("--autostart");
        start_companion(t.app);
        // With no entry present, a login start leaves none behind.
        EXPECT_FALSE(std::filesystem::exists(t.home.autostart_entry()));
    }
    TrayTestApp t;
    const auto path = t.home.autostart_entry();
    std::filesystem::create_directories(path.parent_path());
    // An entry pointing at an old location; after the start its Exec line must name this process's
    // executable, read from /proc/self/exe.
    std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=Quillory\n"
                           "Exec=\"/old/place/quillory\" --autostart\n";
    t.app.args.push_back("--autostart");
    start_companion(t.app);
    std::ifstream entry(path);
    std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("/old/place"), std::string::npos) << text;
    EXPECT_NE(text.find(std::filesystem::read_symlink("/proc/self/exe").string()),
              std::string::npos)
        << text;
}

// Everything the companion's start leaves running ends with its app: another app in the same
// process starts its own, with the hooks' sending end free again.
TEST(TraySetup, TheCompanionsThreadsEndWithItsApp) {
    // The count taken before all three rounds must be reached again after each one, so no round
    // leaves a thread behind.
    const int before = thread_count();
    for (int round = 0; round < 3; ++round) {
        {
            TrayTestApp t;
            t.app.args.push_back("--autostart"); // no panel, whose refresh is a timer too
            FakeInputSource input;
            input.script = {key_down(30), key_up(30)};
            // Key code 30 down then up is the scripted input the relay gathers.
            t.app.input = &input;
            // The pointer watch's timer comes first, from this thread; the second is the relay
            // thread's, set for the key it gathered.
            std::promise<void> typed;
            int timers = 0;
            // The second timer request sets the promise exactly once, since the count passes 2
            // only once.
            t.shell.on_timer = [&typed, &timers](std::chrono::milliseconds) {
                if (++timers == 2) typed.set_value();
            };
            start_companion(t.app);
            ASSERT_EQ(t.shell.exit_code, std::nullopt);
            EXPECT_EQ(typed.get_future().wait_for(std::chrono::seconds(5)),
                      std::future_status::ready)
                << round;
            // The pointer watch and the keys' hand-over, both on the main loop.
            EXPECT_EQ(t.shell.timers.size(), 2u);
            // Firing the timers delivers the gathered key to the cat page's WT.keys as "KeyA".
            t.shell.fire_timers();
            EXPECT_EQ(t.shell.page_calls,
                      (std::vector<FakeShell::PageCall>{{"cat", "WT.keys", {"KeyA"}}}))
                << round;
            EXPECT_NE(input_sender(), nullptr);
            // Resetting the workers ends the relay and frees the input sender, which lets the next
            // round take it again.
            t.app.workers.reset();
            EXPECT_EQ(input_sender(), nullptr);
        } // the settings writer ends with the app's shared state
        EXPECT_LE(thread_count_after_joins(before), before) << round;
    }
}

namespace {
bool valid_utf8(const std::string& text) {
    try {
        (void)json(text).dump(); // the library throws on invalid UTF-8
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// However long the time text, the tooltip stays between 200 and 256 bytes, keeps the start, ends
// in an ellipsis and never cuts a two- or four-byte character in half.
TEST(TrayTexts, AnOverlongTimeTextGivesABoundedTooltip) {
    const std::string dot = " \u00b7 ";
    struct Case {
        const char* name;
        std::string time;
        bool running;
    };
    const Case cases[] = {
        {"150 MB of digits", std::string(150u << 20, '9'), true},
        {"two-byte characters, paused",
         [] {
             std::string t;
             for (int i = 0; i < 500; ++i)
                 t += "\u00e9";
             return t;
         }(),
         false},
        {"four-byte characters",
         [] {
             std::string t;
             for (int i = 0; i < 500; ++i)
                 t += "\U0001F431";
             return t;
         }(),
         true},
    };
    for (const auto& c : cases) {
        json state = {
            {"mode", "focus"}, {"time", c.time}, {"running", c.running}, {"fresh", false}};
        TrayTexts texts = tray_texts(state, false);
        EXPECT_LE(texts.tooltip.size(), 256u) << c.name;
        EXPECT_GE(texts.tooltip.size(), 200u) << c.name;
        // Forty bytes are 20 whole two-byte or 10 whole four-byte characters, so the prefix check
        // never splits one.
        EXPECT_TRUE(texts.tooltip.starts_with("Quillory" + dot + "Focus " + c.time.substr(0, 40)))
            << c.name;
        EXPECT_TRUE(texts.tooltip.ends_with("\u2026")) << c.name;
        EXPECT_TRUE(valid_utf8(texts.tooltip)) << c.name;
    }
    // A real time is never cut.
    json state = {{"mode", "focus"}, {"time", "24:59"}, {"running", true}};
    EXPECT_EQ(tray_texts(state, false).tooltip, "Quillory" + dot + "Focus 24:59");
}

struct RunningTray : TrayTestApp {
    explicit RunningTray(Prefs prefs = {}) : TrayTestApp(std::move(prefs)) {
        shell.create_window(cat_window(""));
        shell.show_window("cat");
        create_tray(app);
        // The setup's own window and tray calls are cleared so tests count only theirs.
        shell.calls.clear();
    }
    void post(const json& msg) { handle_wt(app, msg, "cat"); }
    // std::exchange hands back the calls recorded so far and empties the record in one step.
    std::vector<std::string> tray_calls() { return std::exchange(tray.calls, {}); }
};

json running_focus(const std::string& time) {
    return {
        {"type", "state"}, {"mode", "focus"}, {"time", time}, {"running", true}, {"fresh", false}};
}
} // namespace

TEST(TrayRefresh, SendsOnlyTextsThatChanged) {
    RunningTray t;
    t.post(running_focus("24:59"));
    // The first state sends the tooltip and both labels.
    EXPECT_EQ(t.tray_calls(), (std::vector<std::string>{"tooltip main Quillory \u00b7 Focus 24:59",
                                                        "label go Pause", "label cat Hide cat"}));
    t.post(running_focus("24:59"));
    // An equal state sends nothing at all.
    EXPECT_TRUE(t.tray_calls().empty());
    t.post(running_focus("24:58"));
    // A changed time re-sends all three texts, not only the tooltip.
    EXPECT_EQ(t.tray_calls().size(), 3u);
    EXPECT_EQ(t.tray.tooltip, "Quillory \u00b7 Focus 24:58");
    // The stored key joins tooltip, go label and cat label with '|'; it is what a new state is
    // compared against.
    EXPECT_EQ(t.app.shared->host.tray_key, "Quillory \u00b7 Focus 24:58|Pause|Hide cat");
}

TEST(TrayRefresh, ConcurrentEqualRefreshesSendOneUpdate) {
    RunningTray t;
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.last_state = running_focus("10:00");
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&t] { refresh_tray(t.app); });
    for (auto& thread : threads)
        thread.join();
    // Eight refreshes of the same state send one set of three calls, so only one thread finds the
    // key changed.
    EXPECT_EQ(t.tray_calls().size(), 3u);
}

TEST(TrayRefresh, AFailedUpdateIsNotRetriedUntilATextChanges) {
    // No tray was built: the tooltip goes nowhere and no item ids are registered.
    TrayTestApp t;
    t.shell.create_window(cat_window(""));
    handle_wt(t.app, running_focus("5:00"), "cat");
    // Without item ids only the tooltip is attempted, and it reaches no tray.
    EXPECT_EQ(t.tray.calls, (std::vector<std::string>{"tooltip main Quillory \u00b7 Focus 5:00"}));
    EXPECT_EQ(t.tray.tooltip, "");
    handle_wt(t.app, running_focus("5:00"), "cat");
    // The failed texts still become the stored key, so the same state is not tried again.
    EXPECT_EQ(t.tray.calls.size(), 1u);
}

TEST(TrayMenu, GoAndSkipDriveTheCatPage) {
    RunningTray t;
    t.tray.on_item("go");
    t.tray.on_item("skip");
    // An unknown id is ignored: no evaluation, no window call, no exit.
    t.tray.on_item("nonsense");
    EXPECT_EQ(t.shell.evals,
              (std::vector<std::pair<std::string, std::string>>{
                  {"cat", "window.WT && WT.toggle()"}, {"cat", "window.WT && WT.skip()"}}));
    EXPECT_TRUE(t.shell.calls.empty());
    EXPECT_EQ(t.shell.exit_code, std::nullopt);
}

TEST(TrayMenu, QuitEndsTheProcessWithZero) {
    RunningTray t;
    t.tray.on_item("quit");
    EXPECT_EQ(t.shell.exit_code, 0);
    // Quit exits with 0 at once, closing no window first.
    EXPECT_TRUE(t.shell.calls.empty()); // no window closed first
}

TEST(TrayMenu, CatItemHidesThenShowsAndItsTextFollows) {
    RunningTray t;
    t.tray.on_item("cat");
    EXPECT_FALSE(t.shell.windows["cat"].shown);
    // flush_prefs writes the pending settings so load_prefs can read them back from the folder.
    flush_prefs(*t.app.shared);
    EXPECT_TRUE(load_prefs(t.dir).cat_hidden);
    EXPECT_EQ(t.tray.labels["cat"], "Show cat");
    t.tray.on_item("cat");
    EXPECT_TRUE(t.shell.windows["cat"].shown);
    flush_prefs(*t.app.shared);
    EXPECT_FALSE(load_prefs(t.dir).cat_hidden);
    EXPECT_EQ(t.tray.labels["cat"], "Hide cat");
    EXPECT_EQ(t.shell.calls, (std::vector<std::string>{"hide cat", "show cat"}));
}

TEST(CatVisibility, HidingDuringAStretchOnlyRecordsIt) {
    RunningTray t;
    t.post({{"type", "expand"}});
    t.shell.calls.clear();
    // While the cat window is expanded, hiding only records the preference and the label; the
    // compact message then hides it.
    set_cat_visible(t.app, false);
    EXPECT_TRUE(t.shell.windows["cat"].shown);
    EXPECT_TRUE(t.app.shared->host.prefs.cat_hidden);
    EXPECT_EQ(t.tray.labels["cat"], "Show cat");
    t.post({{"type", "compact"}});
    EXPECT_FALSE(t.shell.windows["cat"].shown);
}

TEST(CatVisibility, WithoutTheWindowStillSavesAndRefreshes) {
    TrayTestApp t;
    create_tray(t.app);
    // With no cat window the preference is still saved and the label refreshed, and no window call
    // is made.
    set_cat_visible(t.app, false);
    flush_prefs(*t.app.shared);
    EXPECT_TRUE(load_prefs(t.dir).cat_hidden);
    EXPECT_EQ(t.tray.labels["cat"], "Show cat");
    EXPECT_TRUE(t.shell.calls.empty());
}
