// Swat episodes: where the arm goes, the overlay, the stage messages and the kit, the tap that
// closes a tab only where it is safe, the count, and each episode's own time-out.
#include "core/page_calls.h"
#include "core/task_queue.h"
#include "guard/guard.h"
#include "guard/reach.h"
#include "guard/swat.h"
#include "guard/walk_commands.h"
#include "guard_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

namespace {

using Calls = std::vector<std::string>;
using shell::Point;
using shell::Rect;

const Point cat{1600, 800};
const shell::Size cat_size{240, 236};

TEST(Reach, TheTabsCloseBoxElseTheWindowsTopElseAboveTheCat) {
    struct Case {
        const char* what;
        std::optional<Rect> tab;
        std::optional<Rect> window;
        Point target;
    };
    const Case cases[] = {
        {"a tab", Rect{300, 60, 200, 34}, Rect{100, 50, 1000, 700}, {482, 77}},
        {"a tab just wide enough", Rect{300, 60, 20, 35}, Rect{100, 50, 1000, 700}, {302, 77}},
        {"a tab 19 px wide", Rect{300, 60, 19, 34}, Rect{100, 50, 1000, 700}, {600, 72}},
        {"no tab", std::nullopt, Rect{100, 50, 1001, 700}, {600, 72}},
        {"a window left of the screen", std::nullopt, Rect{-501, -10, 201, 100}, {-400, 12}},
        {"nothing known", std::nullopt, std::nullopt, {1720, 500}},
        {"a narrow tab and no window", Rect{300, 60, 10, 34}, std::nullopt, {1720, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choose_target(c.tab, c.window, cat, cat_size), c.target) << c.what;
}

TEST(Reach, TheStartStaysInsideTheMonitorsMargins) {
    struct Case {
        const char* what;
        Point cat;
        shell::Monitor monitor;
        std::optional<Point> from;
    };
    const Case cases[] = {
        {"in the middle", {800, 400}, make_monitor(0, 0, 1920, 1080), Point{920, 574}},
        {"at the right edge", {1800, 900}, make_monitor(0, 0, 1920, 1080), Point{1850, 1060}},
        {"at the top left", {-100, -200}, make_monitor(0, 0, 1920, 1080), Point{70, 120}},
        {"scaled twice", {3700, 2100}, make_monitor(0, 0, 3840, 2160, 2.0), Point{3700, 2120}},
        {"on a monitor to the left",
         {100, 100},
         make_monitor(-1280, 0, 1280, 1024),
         Point{-70, 274}},
        {"a monitor too narrow", {0, 0}, make_monitor(0, 0, 139, 1080), std::nullopt},
        {"a monitor too low", {0, 0}, make_monitor(0, 0, 1920, 139), std::nullopt},
        {"just wide and low enough", {0, 0}, make_monitor(0, 0, 140, 140), Point{70, 120}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(start_point(c.cat, cat_size, c.monitor), c.from) << c.what;
    EXPECT_EQ(scaled(70, 1.5), 105);
    EXPECT_EQ(scaled(62, 1.25), 77);
    EXPECT_EQ(scaled(70, std::nan("")), 0);
    EXPECT_EQ(scaled(70, 1e300), std::numeric_limits<int32_t>::max());
}

// Whether a point (relative to the area's origin) lies inside one of the strips.
bool covers(const std::vector<Rect>& area, double x, double y) {
    for (const Rect& r : area)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}

long long area_of(const std::vector<Rect>& area) {
    long long sum = 0;
    for (const Rect& r : area)
        sum += static_cast<long long>(r.width) * r.height;
    return sum;
}

// The overlay shows only the band the arm can pass through: every point within the margin of
// the straight way from anywhere on the cat to the target is inside, the far corners are not.
TEST(Reach, TheAreaIsTheBandFromTheCatToTheTarget) {
    struct Case {
        const char* what;
        Rect cat;
        Point from;
        Point target;
        Rect bounds;
    };
    const Case cases[] = {
        {"cat bottom right, tab top left",
         {1640, 820, 240, 236},
         {1760, 994},
         {60, 30},
         {0, 0, 1920, 1080}},
        {"cat bottom left, tab top right",
         {0, 820, 240, 236},
         {120, 994},
         {1880, 20},
         {0, 0, 1920, 1080}},
        {"straight up", {900, 800, 240, 236}, {1020, 974}, {1000, 40}, {0, 0, 1920, 1080}},
        {"a monitor left of the origin",
         {-700, 1100, 240, 236},
         {-580, 1274},
         {-2400, 60},
         {-2560, 0, 2560, 1440}},
    };
    const int margin = 90;
    for (const auto& c : cases) {
        auto area = reach_area(c.cat, c.from, c.target, margin, c.bounds, 8);
        ASSERT_FALSE(area.empty()) << c.what;
        for (const Rect& r : area) {
            EXPECT_GE(r.x, 0) << c.what;
            EXPECT_GE(r.y, 0) << c.what;
            EXPECT_LE(r.x + r.width, c.bounds.width) << c.what;
            EXPECT_LE(r.y + r.height, c.bounds.height) << c.what;
        }
        // From every corner of the cat and from the arm's start, along the way to the target and
        // up to the margin on either side of it.
        std::vector<Point> starts = {c.from,
                                     {c.cat.x, c.cat.y},
                                     {c.cat.x + c.cat.width - 1, c.cat.y},
                                     {c.cat.x, c.cat.y + c.cat.height - 1},
                                     {c.cat.x + c.cat.width - 1, c.cat.y + c.cat.height - 1}};
        for (const Point& a : starts) {
            const double dx = c.target.x - a.x, dy = c.target.y - a.y;
            const double length = std::hypot(dx, dy);
            for (double u = 0; u <= 1.0; u += 0.01) {
                for (double side = -(margin - 1); side <= margin - 1; side += 8) {
                    double x = a.x + dx * u - dy / length * side - c.bounds.x;
                    double y = a.y + dy * u + dx / length * side - c.bounds.y;
                    if (x < 0 || y < 0 || x >= c.bounds.width || y >= c.bounds.height) continue;
                    ASSERT_TRUE(covers(area, x, y)) << c.what << " at " << x << "," << y;
                }
            }
        }
        const long long whole = static_cast<long long>(c.bounds.width) * c.bounds.height;
        EXPECT_LT(area_of(area), whole / 2) << c.what << ": a band, not the monitor";
    }
}

TEST(Reach, LogicalPointsFromTheMonitorsCorner) {
    EXPECT_EQ(to_logical_json(1300, 250, {1000, 100}, 2.0).dump(), R"({"x":150.0,"y":75.0})");
    EXPECT_EQ(to_logical_json(1001, 100, {1000, 100}, 1.5)["x"].get<double>(), 1 / 1.5);
    EXPECT_EQ(to_logical_json(1, 1, {0, 0}, 0.0).dump(), R"({"x":null,"y":null})");
}

const Distraction youtube{chromium_window, true};

TEST(RunSwat, BuildsTheOverlayOverTheTargetsMonitorAndAsksTheCatForItsKit) {
    GuardApp g;
    g.shell().monitors = {make_monitor(0, 0, 1920, 1080), make_monitor(-2560, 0, 2560, 1440, 2.0)};
    g.desktop.rects[chromium_window.id] = {-2400, 100, 1600, 900};
    g.accessibility.selected_tabs[chromium_window.id] = {-2300, 110, 400, 60};
    ASSERT_TRUE(commit_swat(*g.app().shared));
    run_swat(g.app(), youtube, false);

    const FakeWindow* walk = g.shell().find(walk_label);
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->look.page, "walk.html");
    EXPECT_TRUE(walk->look.overlay);
    EXPECT_FALSE(walk->look.focusable);
    EXPECT_TRUE(walk->look.init_script.ends_with(
        "window.__go = (p) => window.WALK ? WALK.go(p) : addEventListener('load', () => "
        "WALK.go(p));"));
    EXPECT_EQ(walk->position, (Point{-2560, 0}));
    EXPECT_EQ(walk->size, (shell::Size{2560, 1440}));
    EXPECT_TRUE(walk->shown);
    // Only the band from the cat to the tab, in the overlay's own pixels, at the monitor's scale.
    ASSERT_TRUE(walk->visible_area);
    EXPECT_EQ(*walk->visible_area, reach_area({1600, 800, 240, 236}, {-140, 912}, {-1918, 140}, 180,
                                              {-2560, 0, 2560, 1440}, 16));

    // The cat sits on the other monitor: the start is held inside the target's.
    auto swat = g.swat();
    ASSERT_TRUE(swat.episode);
    EXPECT_EQ(swat.episode->payload.dump(),
              R"({"from":{"x":1210.0,"y":456.0},"gentle":false,"kit":null,)"
              R"("target":{"x":321.0,"y":70.0},"win":{"x":2080.0,"y":400.0}})");
    EXPECT_EQ(g.cat_calls(), Calls{"swatAim(-889, -386)"});
    auto scripts = g.evals_in(cat_label);
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_NE(scripts[1].find("__invoke('walk_kit', { kit: window.WT ? WT.walkKit() : null })"),
              std::string::npos);
    EXPECT_EQ(g.shell().timers.size(), 1u);
    EXPECT_EQ(g.shell().timers[0].due, 20s);
}

TEST(RunSwat, AnAppIsNeverSearchedForTabs) {
    GuardApp g;
    g.desktop.rects[editor_window.id] = {200, 100, 600, 400};
    run_swat(g.app(), Distraction{editor_window, false}, false);
    EXPECT_TRUE(g.accessibility.calls().empty());
    ASSERT_TRUE(g.swat().episode);
    EXPECT_EQ(g.swat().episode->payload["target"].dump(), R"({"x":500.0,"y":122.0})");
}

TEST(RunSwat, AnEarlierOverlayGoesBeforeTheNewOneIsBuilt) {
    GuardApp g;
    run_swat(g.app(), youtube, false);
    run_swat(g.app(), youtube, false);
    Calls walk_calls;
    for (const auto& call : g.shell().calls)
        if (call.ends_with(" walk")) walk_calls.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ(walk_calls, (Calls{"close", "create", "move", "resize", "area", "show", "notify",
                                 "close", "create", "move", "resize", "area", "show", "notify"}));
}

TEST(RunSwat, FailuresEndTheResponseFor8sWithoutAnOverlay) {
    struct Case {
        const char* what;
        std::function<void(GuardApp&)> break_it;
    };
    const Case cases[] = {
        {"no cat window", [](GuardApp& g) { g.shell().windows.erase(cat_label); }},
        {"no monitor at all", [](GuardApp& g) { g.shell().monitors.clear(); }},
        {"monitor queries fail", [](GuardApp& g) { g.shell().monitor_queries_fail = true; }},
        {"a monitor too small for the margins",
         [](GuardApp& g) {
             g.shell().monitors = {make_monitor(0, 0, 100, 1080)};
             g.shell().windows[cat_label].position = {10, 10};
             g.desktop.rects[chromium_window.id] = {0, 0, 90, 90};
         }},
        {"the overlay cannot be built", [](GuardApp& g) { g.shell().build_error = "no"; }},
    };
    for (const auto& c : cases) {
        GuardApp g;
        ASSERT_TRUE(commit_swat(*g.app().shared));
        c.break_it(g);
        run_swat(g.app(), youtube, false);
        auto swat = g.swat();
        EXPECT_FALSE(swat.swatting) << c.what;
        EXPECT_FALSE(swat.episode) << c.what;
        EXPECT_EQ(swat.cooldown_until, g.now + 8s) << c.what;
        EXPECT_TRUE(g.cat_calls().empty()) << c.what;
        EXPECT_FALSE(g.shell().window_exists(walk_label)) << c.what;
    }
}

// Waits for the tap's desktop work, which runs as a task; a gentle tap has none to wait for.
void wait_for_swats(GuardApp& g, uint32_t count) {
    for (int i = 0; i < 500 && g.swats() < count; ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(50ms); // and for any key it should not have sent
}

TEST(Walk, StagesDriveTheCatAndDoneEndsTheEpisode) {
    GuardApp g;
    run_swat(g.app(), youtube, false);
    handle_walk(g.app(), {{"type", "left"}});
    handle_walk(g.app(), {{"type", "back"}});
    handle_walk(g.app(), {{"type", "other"}});
    handle_walk(g.app(), {{"type", 3}});
    handle_walk(g.app(), "left");
    handle_walk(g.app(), {{"type", "done"}});
    auto calls = g.cat_calls();
    EXPECT_EQ(Calls(calls.begin() + 1, calls.end()), (Calls{"swat(\"leave\")", "swat(\"back\")"}));
    EXPECT_FALSE(g.shell().window_exists(walk_label));
    EXPECT_FALSE(g.swat().episode);
    EXPECT_EQ(g.swat().cooldown_until, g.now + 8s);

    // Late messages are ignored.
    const auto before = g.shell().evals.size();
    handle_walk(g.app(), {{"type", "left"}});
    handle_walk(g.app(), {{"type", "hit"}});
    EXPECT_EQ(g.shell().evals.size(), before);
}

struct HitCase {
    const char* what;
    Distraction distraction;
    bool gentle;
    std::function<void(GuardApp&)> meanwhile;
    Calls desktop_after_tap; // what the tap asked of the desktop
    uint32_t swats;
};

TEST(Walk, TheTapClosesTheTabOnlyWhereItIsSafeAndCountsTheSwat) {
    auto nothing = [](GuardApp&) {};
    const std::string id = std::to_string(chromium_window.id);
    const HitCase cases[] = {
        // The window is read before and after the look at its address.
        {"the same tab in front",
         youtube,
         false,
         nothing,
         {"foreground", "foreground", "ctrl+w " + id},
         1},
        {"Shift held",
         youtube,
         false,
         [](GuardApp& g) { g.desktop.modifiers = true; },
         {"foreground", "foreground", "ctrl+w " + id + " refused"},
         1},
        {"the keyboard cannot be asked",
         youtube,
         false,
         [](GuardApp& g) { g.desktop.modifiers = std::nullopt; },
         {"foreground", "foreground", "ctrl+w " + id + " refused"},
         1},
        {"another window in front",
         youtube,
         false,
         [](GuardApp& g) { g.desktop.foreground = {editor_window}; },
         {"foreground"},
         1},
        {"a harmless tab in the same window",
         youtube,
         false,
         [](GuardApp& g) {
             g.accessibility.address_bars[chromium_window.id] = "https://example.org/";
         },
         {"foreground", "foreground"},
         1},
        // The browser is slow to answer and the user brings another program to the front
        // meanwhile: the keys must not follow them there.
        {"the user moves on while the browser answers slowly",
         youtube,
         false,
         [](GuardApp& g) {
             g.accessibility.on_query = [&g] { g.desktop.foreground = {editor_window}; };
         },
         {"foreground", "foreground"},
         1},
        {"a gentle episode", youtube, true, nothing, {}, 0},
        {"an app",
         Distraction{editor_window, false},
         false,
         nothing,
         {"minimise " + std::to_string(editor_window.id)},
         1},
    };
    for (const auto& c : cases) {
        GuardApp g;
        run_swat(g.app(), c.distraction, c.gentle);
        g.show_the_reach();
        c.meanwhile(g);
        const auto asked = g.desktop.calls().size();
        g.hit();
        wait_for_swats(g, c.swats);
        auto calls = g.desktop.calls();
        EXPECT_EQ(Calls(calls.begin() + static_cast<std::ptrdiff_t>(asked), calls.end()),
                  c.desktop_after_tap)
            << c.what;
        EXPECT_EQ(g.swats(), c.swats) << c.what;
        EXPECT_EQ(g.cat_calls().back(), "swat(\"hit\")") << c.what;
    }
}

// Waits until the tap's task has ended the episode (or a generous while has passed).
void wait_for_end(GuardApp& g) {
    for (int i = 0; i < 500 && g.swat().episode; ++i)
        std::this_thread::sleep_for(10ms);
}

// The tap acts only while a focus session runs at that instant: a pause, stop, skip or break
// during the reach (even while the browser is slow to answer) ends it calmly, closes nothing
// and counts nothing.
TEST(Walk, TheTapActsOnlyWhileTheSessionRuns) {
    const char* stopped[] = {
        R"({"mode":"focus","running":false})",
        R"({"mode":"short","running":true})",
        R"({"mode":"long","running":false,"fresh":true})",
    };
    for (const char* state : stopped) {
        for (bool during_the_look : {false, true}) {
            GuardApp g;
            run_swat(g.app(), youtube, false);
            g.show_the_reach();
            if (during_the_look)
                g.accessibility.on_query = [&g, state] { g.set_state(state); };
            else
                g.set_state(state);
            const auto asked = g.desktop.calls().size();
            g.hit();
            wait_for_end(g);
            std::this_thread::sleep_for(50ms); // for any key it should not send
            auto calls = g.desktop.calls();
            Calls tap(calls.begin() + static_cast<std::ptrdiff_t>(asked), calls.end());
            EXPECT_EQ(tap, (during_the_look ? Calls{"foreground", "foreground"} : Calls{}))
                << state;
            EXPECT_EQ(g.swats(), 0u) << state;
            EXPECT_FALSE(g.swat().episode) << state;
            EXPECT_FALSE(g.swat().swatting) << state;
            EXPECT_EQ(g.swat().cooldown_until, g.now + 3s) << state;
            EXPECT_FALSE(g.shell().window_exists(walk_label)) << state;
            const Calls cat_calls = g.cat_calls();
            EXPECT_EQ(cat_calls.back(), R"(swat("calm"))") << state;
            const auto hisses = std::count(cat_calls.begin(), cat_calls.end(), R"(swat("hit"))");
            EXPECT_EQ(hisses, during_the_look ? 1 : 0) << state;
        }
    }
}

// The overlay says "done" about 1.75 s after "hit". A tap whose task starts late, or whose look at
// the browser runs long, is still under way then: the episode waits for it, so its Ctrl+W goes
// out and its swat counts (even when the user has moved on and no key is sent), and then ends.
TEST(Walk, DoneWaitsForATapStillUnderWay) {
    struct Case {
        const char* what;
        bool late_task;     // else the look at the address bar runs long
        bool user_moves_on; // to another program, during that look
        Calls keys;
    };
    const std::string id = std::to_string(chromium_window.id);
    const Case cases[] = {
        {"the tap's task starts late", true, false, {"ctrl+w " + id}},
        {"the tap's look runs long", false, false, {"ctrl+w " + id}},
        {"the user moves on during the long look", false, true, {}},
    };
    for (const auto& c : cases) {
        GuardApp g;
        ASSERT_TRUE(commit_swat(*g.app().shared));
        run_swat(g.app(), youtube, false);
        g.show_the_reach();
        std::promise<void> tap_waits, done_sent;
        std::shared_future<void> released = done_sent.get_future().share();
        if (c.late_task) {
            // Every worker busy: the tap's task waits behind them.
            for (std::size_t i = 0; i < task_workers; ++i)
                EXPECT_TRUE(g.app().workers->tasks.post([released] { released.wait(); }));
            tap_waits.set_value();
        } else {
            g.accessibility.on_query = [&] {
                if (c.user_moves_on) g.desktop.foreground = {editor_window};
                tap_waits.set_value();
                released.wait();
            };
        }
        g.hit();
        tap_waits.get_future().wait();
        handle_walk(g.app(), {{"type", "back"}});
        handle_walk(g.app(), {{"type", "done"}});
        EXPECT_FALSE(g.shell().window_exists(walk_label)) << c.what;
        EXPECT_TRUE(g.swat().episode) << c.what << ": ended under the tap";
        EXPECT_TRUE(g.swat().swatting) << c.what;

        done_sent.set_value();
        wait_for_swats(g, 1);
        wait_for_end(g);
        EXPECT_EQ(g.swats(), 1u) << c.what;
        Calls keys;
        for (const auto& call : g.desktop.calls())
            if (call.starts_with("ctrl+w")) keys.push_back(call);
        EXPECT_EQ(keys, c.keys) << c.what;
        auto swat = g.swat();
        EXPECT_FALSE(swat.episode) << c.what;
        EXPECT_FALSE(swat.swatting) << c.what;
        EXPECT_EQ(swat.cooldown_until, g.now + 8s) << c.what;
        // A "done" repeated after the end finds nothing to end.
        handle_walk(g.app(), {{"type", "done"}});
        EXPECT_EQ(g.swat().cooldown_until, g.now + 8s) << c.what;
    }
}

// The timer's next state ends a reach under way calmly once the session is not running; a
// running session and the test swat go on.
TEST(GuardFollowTimer, APauseEndsTheReachCalmly) {
    GuardApp g;
    run_swat(g.app(), youtube, false);
    guard_follow_timer(g.app()); // still running
    EXPECT_TRUE(g.swat().episode);
    EXPECT_TRUE(g.shell().window_exists(walk_label));

    g.set_state(R"({"mode":"focus","running":false})");
    guard_follow_timer(g.app());
    EXPECT_FALSE(g.swat().episode);
    EXPECT_FALSE(g.swat().swatting);
    EXPECT_FALSE(g.shell().window_exists(walk_label));
    EXPECT_EQ(g.swat().cooldown_until, g.now + 3s);
    EXPECT_EQ(g.cat_calls().back(), R"(swat("calm"))");
    // The overlay's later stages find nothing under way.
    handle_walk(g.app(), {{"type", "hit"}});
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(g.swats(), 0u);

    GuardApp test_swat;
    run_swat(test_swat.app(), youtube, true);
    test_swat.set_state(R"({"mode":"short","running":true})");
    guard_follow_timer(test_swat.app());
    EXPECT_TRUE(test_swat.swat().episode) << "the test swat reaches whatever the timer does";
}

TEST(RunSwat, ASessionThatStoppedWhileTheOverlayWasBuiltEndsCalmly) {
    GuardApp g;
    ASSERT_TRUE(commit_swat(*g.app().shared));
    g.shell().on_create = [&g](const shell::WindowSpec& look) {
        if (look.label == walk_label) g.set_state(R"({"mode":"focus","running":false})");
    };
    run_swat(g.app(), youtube, false);
    EXPECT_FALSE(g.swat().episode);
    EXPECT_FALSE(g.swat().swatting);
    EXPECT_FALSE(g.shell().window_exists(walk_label));
    EXPECT_EQ(g.cat_calls(), Calls{R"(swat("calm"))"});
}

TEST(Walk, TheCountStopsAtItsLargestValue) {
    Prefs prefs;
    prefs.swats = std::numeric_limits<uint32_t>::max() - 1;
    GuardApp g(prefs);
    run_swat(g.app(), youtube, false);
    const std::uint64_t id = g.swat().episode->id;
    strike(g.app(), id, youtube, false);
    strike(g.app(), id, youtube, false);
    EXPECT_EQ(g.swats(), std::numeric_limits<uint32_t>::max());
    flush_prefs(*g.app().shared);
    EXPECT_EQ(load_prefs(g.t.dir).swats, std::numeric_limits<uint32_t>::max());
}

TEST(WalkKit, CompletesThePayloadAndHandsItOverUntilTheOverlayHasIt) {
    GuardApp g;
    handle_walk_kit(g.app(), {{"vars", "x"}}); // no episode: ignored
    EXPECT_TRUE(g.shell().evals.empty());
    EXPECT_TRUE(g.shell().timers.empty());

    run_swat(g.app(), youtube, false);
    g.shell().timers.clear(); // the episode's time-out
    nlohmann::json kit = {{"vars", "--c-leg:#123"}, {"rect", {{"x", 1}, {"y", 2}, {"w", 3}}}};
    handle_walk_kit(g.app(), kit);
    auto payload = g.swat().episode->payload;
    EXPECT_EQ(payload["kit"], kit);
    ASSERT_EQ(g.shell().timers.size(), 1u);
    EXPECT_EQ(g.shell().timers[0].due, 0ms);
    g.shell().fire_timers();
    g.shell().fire_timers(); // the overlay has not drawn the arm yet
    ASSERT_EQ(g.evals_in(walk_label).size(), 2u);
    EXPECT_EQ(g.evals_in(walk_label)[0], walk_calls::go(payload).script);
    EXPECT_NE(g.evals_in(walk_label)[0].find("window.__go(" + payload.dump() + ")"),
              std::string::npos);
    EXPECT_EQ(g.shell().timers.at(0).due, 100ms);

    // Drawn: the page has the payload.
    ASSERT_TRUE(g.shell().paint_drawn(walk_label));
    g.shell().fire_timers();
    EXPECT_EQ(g.evals_in(walk_label),
              (Calls{walk_calls::go(payload).script, walk_calls::go(payload).script,
                     walk_calls::shown().script}));
    EXPECT_TRUE(g.shell().timers.empty());
}

// The page draws the arm at rest when the payload comes, and reaches only when told that this
// drawing is on screen: on a busy machine the overlay may show long after the page has drawn,
// and a reach under way meanwhile would tap, and close the tab, with no arm seen.
TEST(WalkKit, TheReachStartsOnceTheOverlayShowsTheArmAtRest) {
    GuardApp g;
    run_swat(g.app(), youtube, false);
    const std::uint64_t id = g.swat().episode->id;
    g.shell().timers.clear(); // the episode's time-out
    // Anywhere in the band the overlay shows: the arm at rest lies over the cat.
    const FakeWindow* walk = g.shell().find(walk_label);
    ASSERT_TRUE(walk && walk->visible_area);
    EXPECT_EQ(walk->drawn_area, *walk->visible_area);
    handle_walk_kit(g.app(), nullptr);
    for (int i = 0; i < 3; ++i)
        g.shell().fire_timers();
    const Calls before = g.evals_in(walk_label);
    EXPECT_EQ(std::count(before.begin(), before.end(), walk_calls::shown().script), 0)
        << "told to reach before its drawing showed";

    ASSERT_TRUE(g.shell().paint_drawn(walk_label)) << "nobody waited for the overlay's drawing";
    Calls after = g.evals_in(walk_label);
    EXPECT_EQ(Calls(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end()),
              Calls{walk_calls::shown().script});
    // An episode that has ended tells a later overlay nothing.
    handle_walk(g.app(), {{"type", "done"}});
    run_swat(g.app(), youtube, false);
    const auto evals = g.shell().evals.size();
    overlay_drawn(g.app(), id);
    EXPECT_EQ(g.shell().evals.size(), evals);
}

// The page's "hit" may reach the host before the frames that show the paw on the tab reach the
// screen: the tab is closed once they have, never before, and not at all when they never do.
TEST(Walk, TheTapWaitsUntilThePawShowsOnTheTab) {
    const std::string ctrl_w = "ctrl+w " + std::to_string(chromium_window.id);
    auto keys = [&](GuardApp& g) {
        const auto calls = g.desktop.calls();
        return std::count(calls.begin(), calls.end(), ctrl_w);
    };
    {
        GuardApp g;
        run_swat(g.app(), youtube, false);
        g.show_the_reach();
        handle_walk(g.app(), {{"type", "left"}});
        handle_walk(g.app(), {{"type", "hit"}});
        EXPECT_EQ(g.cat_calls().back(), R"(swat("hit"))") << "the cat hisses at the hit";
        // Looked for where the paw lands: the window's top middle, (600, 72), in the overlay's
        // pixels.
        EXPECT_EQ(g.shell().find(walk_label)->drawn_area, (std::vector<Rect>{{598, 70, 5, 5}}));
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(keys(g), 0) << "closed before the paw showed";
        EXPECT_EQ(g.swats(), 0u);

        g.shell().timers.clear();                       // the episode's time-out
        ASSERT_TRUE(g.shell().paint_drawn(walk_label)); // the paw on the tab
        // It lies there a moment first, so that a screen that was slow to show it still does.
        ASSERT_EQ(g.shell().timers.size(), 1u);
        EXPECT_EQ(g.shell().timers[0].due, paw_dwell);
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(keys(g), 0) << "closed as the paw's first frame showed";
        g.shell().fire_timers();
        wait_for_swats(g, 1);
        EXPECT_EQ(keys(g), 1);
        EXPECT_EQ(g.swats(), 1u);
    }
    {
        GuardApp g;
        ASSERT_TRUE(commit_swat(*g.app().shared));
        run_swat(g.app(), youtube, false);
        g.show_the_reach();
        handle_walk(g.app(), {{"type", "hit"}});
        handle_walk(g.app(), {{"type", "back"}});
        handle_walk(g.app(), {{"type", "done"}}); // the paw never showed
        EXPECT_FALSE(g.swat().episode);
        EXPECT_FALSE(g.swat().swatting);
        paw_drawn(g.app(), g.swat().episodes); // too late: nothing is under way
        g.shell().fire_timers();
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(keys(g), 0);
        EXPECT_EQ(g.swats(), 0u);
    }
    {
        // A target off the overlay: no paw can show there, and the tap does not wait for one.
        GuardApp g;
        g.desktop.rects[chromium_window.id] = {100, -300, 1000, 250};
        run_swat(g.app(), youtube, false);
        g.show_the_reach();
        handle_walk(g.app(), {{"type", "hit"}});
        wait_for_swats(g, 1);
        EXPECT_EQ(keys(g), 1);
    }
}

TEST(WalkKit, WithoutTheOverlayThePayloadStillTakesTheKitAndNothingIsEvaluated) {
    GuardApp g;
    run_swat(g.app(), youtube, false);
    g.shell().timers.clear();
    g.shell().windows.erase(walk_label);
    handle_walk_kit(g.app(), nullptr);
    g.shell().fire_timers();
    EXPECT_TRUE(g.evals_in(walk_label).empty());
    EXPECT_TRUE(g.swat().episode->payload["kit"].is_null());
    EXPECT_TRUE(g.shell().timers.empty());
}

TEST(SwatTimeout, EndsItsOwnEpisodeOnly) {
    GuardApp g;
    run_swat(g.app(), youtube, false);
    handle_walk(g.app(), {{"type", "done"}}); // the first ends in time
    run_swat(g.app(), youtube, false);        // a second starts within 20 s of the first
    ASSERT_EQ(g.shell().timers.size(), 2u);
    auto first = std::move(g.shell().timers[0].tick);
    EXPECT_EQ(first(), std::nullopt);
    EXPECT_TRUE(g.swat().episode) << "the first's time-out left the second alone";
    EXPECT_TRUE(g.shell().window_exists(walk_label));

    auto second = std::move(g.shell().timers[1].tick);
    g.now += 20s;
    EXPECT_EQ(second(), std::nullopt);
    EXPECT_FALSE(g.swat().episode);
    EXPECT_FALSE(g.swat().swatting);
    EXPECT_FALSE(g.shell().window_exists(walk_label));
    EXPECT_EQ(g.swat().cooldown_until, g.now + 8s);
}

} // namespace
