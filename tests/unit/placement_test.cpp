#include "fake_desktop.h"
#include "fake_shell.h"

#include "core/windows.h"

#include "main/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

TEST(CornerPosition, IsTwoHundredSixtyByTwoHundredFortySixScaledInFromTheWorkArea) {
    struct Case {
        shell::Monitor monitor;
        shell::Point expected;
    };
    const Case cases[] = {
        {{{0, 0}, {1920, 1080}, {0, 0}, {1920, 1040}, 1.0}, {1660, 794}},
        {{{0, 0}, {2880, 1620}, {0, 0}, {2880, 1560}, 1.5}, {2880 - 390, 1560 - 369}},
        {{{0, 0}, {2400, 1350}, {0, 0}, {2400, 1300}, 1.25}, {2400 - 325, 1300 - 307}},
        {{{1920, -200}, {1280, 800}, {1920, -170}, {1280, 770}, 2.0},
         {1920 + 1280 - 520, -170 + 770 - 492}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(corner_position(c.monitor), c.expected) << c.monitor.scale;
    }
}

TEST(CornerPosition, TruncationGoesTowardZeroAndSaturates) {
    EXPECT_EQ(truncate_to_pixels(307.5), 307);
    EXPECT_EQ(truncate_to_pixels(-307.5), -307);
    EXPECT_EQ(truncate_to_pixels(std::nan("")), 0);
    EXPECT_EQ(truncate_to_pixels(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(truncate_to_pixels(-1e12), std::numeric_limits<int32_t>::min());
}

namespace {
struct PlacedCat : TestApp {
    PlacedCat() {
        shell.monitors = {make_monitor(0, 0, 1280, 800),
                          make_monitor(1280, 0, 1920, 1080, 1.0, 40)};
        shell.create_window(cat_window(""));
        shell.calls.clear();
    }
};
} // namespace

TEST(PlaceCatWindow, UsesTheSavedPlaceOnlyWhenItsTestPointIsOnAMonitor) {
    struct Case {
        const char* name;
        std::optional<std::array<int32_t, 2>> saved;
        shell::Point expected;
    };
    const Case cases[] = {
        {"nothing saved: corner of the monitor it was made on", std::nullopt, {1020, 554}},
        {"saved on the first monitor", std::array<int32_t, 2>{100, 200}, {100, 200}},
        {"saved on the second monitor", std::array<int32_t, 2>{2000, 300}, {2000, 300}},
        {"partly off screen, test point on", std::array<int32_t, 2>{-100, -100}, {-100, -100}},
        {"test point just off the left", std::array<int32_t, 2>{-121, 0}, {1020, 554}},
        {"monitor unplugged", std::array<int32_t, 2>{4000, 300}, {1020, 554}},
    };
    for (const Case& c : cases) {
        PlacedCat t;
        EXPECT_EQ(place_cat_window(t.app, c.saved), std::nullopt) << c.name;
        EXPECT_EQ(t.shell.windows["cat"].position, c.expected) << c.name;
    }
}

TEST(PlaceCatWindow, FailedQueriesLeaveTheWindowWhereTheShellMadeIt) {
    PlacedCat t;
    t.shell.monitor_queries_fail = true;
    EXPECT_EQ(place_cat_window(t.app, std::array<int32_t, 2>{100, 100}), std::nullopt);
    EXPECT_TRUE(t.shell.calls.empty());
}

TEST(PlaceCatWindow, AFailedMoveToTheSavedPlaceIsReported) {
    TestApp t; // no cat window: the move fails
    t.shell.monitors = {make_monitor(0, 0, 1280, 800)};
    EXPECT_NE(place_cat_window(t.app, std::array<int32_t, 2>{10, 10}), std::nullopt);
}

TEST(CatWindowMoves, AreSavedExceptWhileTheWindowLiesAcrossTheScreen) {
    PlacedCat t;
    on_cat_window_event(t.app, {shell::WindowEventKind::Moved, {300, 400}});
    on_cat_window_event(t.app, {shell::WindowEventKind::CloseRequested, {1, 1}});
    flush_prefs(*t.app.shared);
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (std::array<int32_t, 2>{300, 400}));

    t.shell.windows["cat"].position = {300, 400};
    enter_takeover(t.app);
    on_cat_window_event(t.app, {shell::WindowEventKind::Moved, {0, 0}});
    flush_prefs(*t.app.shared);
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (std::array<int32_t, 2>{300, 400}));
}

TEST(Takeover, StretchesOverTheWholeMonitorAndReturnsToTheVeryPixelsItLeft) {
    PlacedCat t;
    t.shell.windows["cat"].position = {1500, 600};
    t.shell.windows["cat"].shown = true;
    enter_takeover(t.app);
    enter_takeover(t.app); // a second expand keeps the first saved geometry
    FakeWindow& cat = t.shell.windows["cat"];
    EXPECT_EQ(cat.position, (shell::Point{1280, 0}));
    EXPECT_EQ(cat.size, (shell::Size{1920, 1080})); // the whole monitor, not the work area
    EXPECT_TRUE(cat.backdrop);
    EXPECT_TRUE(cat.shown);

    exit_takeover(t.app);
    EXPECT_EQ(cat.position, (shell::Point{1500, 600}));
    EXPECT_EQ(cat.size, (shell::Size{240, 236}));
    EXPECT_FALSE(cat.backdrop);
    EXPECT_TRUE(cat.shown);
    // Both ways in one step: no picture of the window at its new place with its old size.
    std::vector<std::string> moves;
    std::copy_if(t.shell.calls.begin(), t.shell.calls.end(), std::back_inserter(moves),
                 [](const std::string& call) {
                     return call.starts_with("move") || call.starts_with("resize") ||
                            call.starts_with("bounds");
                 });
    EXPECT_EQ(moves, (std::vector<std::string>{"bounds 1280,0 1920x1080 cat",
                                               "bounds 1500,600 240x236 cat"}));

    t.shell.calls.clear();
    exit_takeover(t.app); // a second compact does nothing
    EXPECT_TRUE(t.shell.calls.empty());
}

TEST(Takeover, ShowsTheStretchedWindowOnlyOnceThePageHasDrawnItsOverlayAtThatSize) {
    PlacedCat t;
    t.shell.windows["cat"].position = {1500, 600};
    t.shell.windows["cat"].shown = true;
    t.shell.scale = 2.0;
    enter_takeover(t.app);
    FakeWindow& cat = t.shell.windows["cat"];
    auto veil = std::find(t.shell.calls.begin(), t.shell.calls.end(), "veil cat");
    auto bounds =
        std::find(t.shell.calls.begin(), t.shell.calls.end(), "bounds 1280,0 1920x1080 cat");
    EXPECT_LT(veil, bounds) << "veiled before it leaves its place";
    // Drawn at the desk's size (before the window grew), or at another size: still veiled.
    for (auto [width, height] : {std::pair{240.0, 236.0}, {960.0, 500.0}, {1920.0, 1080.0}}) {
        on_overlay_painted(t.app, width, height);
        EXPECT_TRUE(cat.veiled) << width;
    }
    on_overlay_painted(t.app, 960, 540); // CSS pixels at scale 2
    EXPECT_FALSE(cat.veiled);
    // The window may not have the page's drawing yet: the last resort lifts the veil whatever
    // it has drawn, once.
    t.shell.calls.clear();
    t.shell.fire_timers();
    on_overlay_painted(t.app, 960, 540);
    t.shell.fire_timers();
    EXPECT_EQ(t.shell.calls, std::vector<std::string>{"unveil cat"});
    exit_takeover(t.app);
    EXPECT_FALSE(cat.veiled);
}

TEST(Takeover, AVeiledWindowShowsAfterAMomentWhenThePageNeverSaysItHasDrawn) {
    PlacedCat t;
    t.shell.windows["cat"].position = {1500, 600};
    enter_takeover(t.app);
    ASSERT_EQ(t.shell.timers.size(), 1u);
    EXPECT_EQ(t.shell.timers[0].due, std::chrono::milliseconds(1500));
    EXPECT_TRUE(t.shell.windows["cat"].veiled);
    t.shell.fire_timers();
    EXPECT_FALSE(t.shell.windows["cat"].veiled);
    EXPECT_TRUE(t.shell.timers.empty());

    // A break that ends veiled leaves the window unveiled at its place.
    exit_takeover(t.app);
    enter_takeover(t.app);
    exit_takeover(t.app);
    EXPECT_FALSE(t.shell.windows["cat"].veiled);
    EXPECT_EQ(t.shell.windows["cat"].size, (shell::Size{240, 236}));
}

TEST(Takeover, AHiddenCatIsShownWhileStretchedAndHiddenAgainAfter) {
    PlacedCat t;
    t.app.shared->host.prefs.cat_hidden = true;
    enter_takeover(t.app);
    EXPECT_TRUE(t.shell.windows["cat"].shown);
    exit_takeover(t.app);
    EXPECT_FALSE(t.shell.windows["cat"].shown);
}

TEST(Takeover, NothingHappensWithoutTheCatWindowOrAMonitor) {
    TestApp t;
    enter_takeover(t.app);
    exit_takeover(t.app);
    EXPECT_FALSE(t.app.shared->host.takeover);

    PlacedCat no_monitor;
    no_monitor.shell.windows["cat"].position = {5000, 5000};
    enter_takeover(no_monitor.app);
    EXPECT_FALSE(no_monitor.app.shared->host.takeover);
    EXPECT_TRUE(no_monitor.shell.calls.empty());
}

TEST(ToggleCatVisible, FlipsTheSavedChoiceAndTheWindowEachTime) {
    PlacedCat t;
    t.shell.windows["cat"].shown = true;
    toggle_cat_visible(t.app);
    EXPECT_TRUE(t.app.shared->host.prefs.cat_hidden);
    EXPECT_FALSE(t.shell.windows["cat"].shown);
    toggle_cat_visible(t.app);
    EXPECT_FALSE(t.app.shared->host.prefs.cat_hidden);
    EXPECT_TRUE(t.shell.windows["cat"].shown);
    flush_prefs(*t.app.shared);
    EXPECT_FALSE(load_prefs(t.dir).cat_hidden);
}

TEST(RescaledPosition, KeepsTheLogicalDistanceToTheNearerEdgeInsideTheWorkArea) {
    const shell::Monitor full_hd = make_monitor(0, 0, 1920, 1080);
    const shell::Monitor full_hd_at_2 = make_monitor(0, 0, 1920, 1080, 2.0);
    struct Case {
        const char* name;
        shell::Point saved;
        double saved_scale;
        shell::Monitor monitor;
        shell::Point expected;
    };
    const Case cases[] = {
        // The corner of one scale is the corner of the other, both ways.
        {"corner at 2, now 1", corner_position(full_hd_at_2), 2.0, full_hd,
         corner_position(full_hd)},
        {"corner at 1, now 2", corner_position(full_hd), 1.0, full_hd_at_2,
         corner_position(full_hd_at_2)},
        {"near the top left", {100, 60}, 2.0, full_hd, {50, 30}},
        {"near the top right", {1920 - 480 - 100, 60}, 2.0, full_hd, {1920 - 240 - 50, 30}},
        // Twice the distance would carry it across: the same share of the room beside it.
        {"mid-screen, grown", {900, 500}, 1.0, full_hd_at_2, {771, 360}},
        {"on a monitor to the right",
         {1920 + 40, 20},
         1.0,
         make_monitor(1920, 0, 1280, 800, 2.0, 40),
         {1920 + 80, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rescaled_position(c.saved, c.saved_scale, c.monitor), c.expected) << c.name;
}

TEST(PlaceCatWindow, FindsAPlaceSavedAtAnotherScaleAndSavesTheNewScaleWithIt) {
    PlacedCat t;
    t.shell.set_window_event_handler(
        "cat", [&t](const shell::WindowEvent& event) { on_cat_window_event(t.app, event); });
    const shell::Monitor at_2 = make_monitor(0, 0, 1280, 800, 2.0);
    shell::Point corner_at_2 = corner_position(at_2);
    // Saved at scale 2 in the corner; this run is at scale 1: the cat goes to the corner.
    EXPECT_EQ(place_cat_window(t.app, std::array<int32_t, 2>{corner_at_2.x, corner_at_2.y}, 2.0),
              std::nullopt);
    EXPECT_EQ(t.shell.windows["cat"].position, (shell::Point{1020, 554}));
    flush_prefs(*t.app.shared);
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (std::array<int32_t, 2>{1020, 554}));
    EXPECT_EQ(load_prefs(t.dir).cat_scale, 1.0);
    // Saved at this very scale, or with no scale (an older settings file): used as it stands.
    for (std::optional<double> scale : {std::optional<double>(1.0), std::optional<double>()}) {
        EXPECT_EQ(place_cat_window(t.app, std::array<int32_t, 2>{100, 200}, scale), std::nullopt);
        EXPECT_EQ(t.shell.windows["cat"].position, (shell::Point{100, 200}));
    }
}

namespace {
// A cat whose moves are saved, as at start, on the two monitors of PlacedCat.
struct WatchedCat : PlacedCat {
    WatchedCat() {
        shell.set_window_event_handler(
            "cat", [this](const shell::WindowEvent& event) { on_cat_window_event(app, event); });
        EXPECT_EQ(place_cat_window(app, std::nullopt), std::nullopt);
        shell.calls.clear();
    }
    std::optional<std::array<int32_t, 2>> saved() {
        flush_prefs(*app.shared);
        return load_prefs(dir).cat_pos;
    }
};
} // namespace

TEST(MonitorChanges, ACatLeftOnNoMonitorGoesToTheCornerOfTheNearestOne) {
    struct Case {
        const char* name;
        shell::Point at;
        std::vector<shell::Monitor> now;
        shell::Point expected;
    };
    const Case cases[] = {
        // 1920 x 1080 shrinks to 1280 x 800: the corner of the old size lies off it.
        {"the screen shrank", {1660, 834}, {make_monitor(0, 0, 1280, 800)}, {1020, 554}},
        {"still on it, partly off", {1100, 600}, {make_monitor(0, 0, 1280, 800)}, {1100, 600}},
        {"its monitor unplugged: the nearest one",
         {2000, 300},
         {make_monitor(0, 0, 1280, 800), make_monitor(-1920, 0, 1920, 1080, 1.0, 40)},
         {1020, 554}},
        {"left of every monitor",
         {-900, 100},
         {make_monitor(0, 0, 1280, 800), make_monitor(1280, 0, 1920, 1080, 1.0, 40)},
         {1020, 554}},
        {"on a scaled monitor",
         {3000, 900},
         {make_monitor(0, 0, 1280, 800), make_monitor(1280, 0, 1600, 900, 2.0)},
         {1280 + 1600 - 520, 900 - 492}},
    };
    for (const Case& c : cases) {
        WatchedCat t;
        ASSERT_TRUE(begin_cat_drag(t.app));
        (void)t.shell.set_outer_position("cat", c.at); // where the user carried it
        t.shell.change_monitors(c.now);
        EXPECT_EQ(t.shell.windows["cat"].position, c.expected) << c.name;
        EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{c.expected.x, c.expected.y})) << c.name;
    }
}

TEST(MonitorChanges, ABreakInProgressCoversTheMonitorAsItNowIsAndReturnsToAPlaceOnIt) {
    WatchedCat t;
    t.shell.monitors = {make_monitor(0, 0, 1920, 1080)};
    ASSERT_TRUE(begin_cat_drag(t.app));
    (void)t.shell.set_outer_position("cat", {1660, 834}); // where the user carried it
    enter_takeover(t.app);
    on_overlay_painted(t.app, 1920, 1080);
    t.shell.change_monitors({make_monitor(0, 0, 1280, 800)});
    FakeWindow& cat = t.shell.windows["cat"];
    EXPECT_EQ(cat.position, (shell::Point{0, 0}));
    EXPECT_EQ(cat.size, (shell::Size{1280, 800}));
    EXPECT_FALSE(cat.veiled);
    // The overlay drawn at the new size counts as drawn there.
    EXPECT_EQ(t.app.shared->host.takeover->across, (shell::Size{1280, 800}));
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{1660, 834})) << "nothing saved while across";

    exit_takeover(t.app);
    EXPECT_EQ(cat.position, (shell::Point{1020, 554}));
    EXPECT_EQ(cat.size, (shell::Size{240, 236}));
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{1020, 554}));
}

TEST(MonitorChanges, NothingMovesWithoutTheCatWindowOrWhenMonitorsCannotBeAsked) {
    WatchedCat t;
    t.shell.monitor_queries_fail = true;
    t.shell.change_monitors({});
    EXPECT_TRUE(t.shell.calls.empty());

    TestApp no_cat;
    no_cat.shell.monitors = {make_monitor(0, 0, 1280, 800)};
    EXPECT_EQ(place_cat_window(no_cat.app, std::nullopt), std::nullopt);
    no_cat.shell.calls.clear();
    no_cat.shell.change_monitors({make_monitor(0, 0, 800, 600)});
    EXPECT_TRUE(no_cat.shell.calls.empty());
}

TEST(CatWindowDrag, ItsEndEndsThePressThatLiftedTheCat) {
    WatchedCat t;
    t.shell.end_drag("cat");
    ASSERT_EQ(t.shell.evals.size(), 1u);
    EXPECT_EQ(t.shell.evals[0].first, "cat");
    EXPECT_EQ(t.shell.evals[0].second, "window.WT && WT.dropped()");
}

namespace {
// The cat at 600, 300 on one 1280 x 800 monitor of a desktop that carries out moves and resizes
// late, as real ones do (FakeShell::desktop_lags), started as the program starts it.
struct LaggingCat : TestApp {
    LaggingCat() {
        shell.desktop_lags = true;
        shell.monitors = {make_monitor(0, 0, 1280, 800)};
        shell.create_window(cat_window(""));
        shell.set_window_event_handler(
            "cat", [this](const shell::WindowEvent& event) { on_cat_window_event(app, event); });
        EXPECT_EQ(place_cat_window(app, std::array<int32_t, 2>{600, 300}), std::nullopt);
        EXPECT_EQ(shell.show_window("cat"), std::nullopt);
        shell.apply_geometry("cat");
        shell.calls.clear();
    }
    FakeWindow& cat() { return shell.windows["cat"]; }
    std::optional<std::array<int32_t, 2>> saved() {
        flush_prefs(*app.shared);
        return load_prefs(dir).cat_pos;
    }
    // Where the window stands once the window manager has caught up, as the user sees it.
    std::string seen() {
        shell.apply_geometry("cat");
        FakeWindow& w = cat();
        return std::to_string(w.size.width) + "x" + std::to_string(w.size.height) + "+" +
               std::to_string(w.position.x) + "+" + std::to_string(w.position.y) +
               (w.shown ? "" : " hidden");
    }
};
} // namespace

TEST(CatWindowStates, ABreakThatStartsWhileTheCatIsHiddenBringsItBackToItsPlace) {
    LaggingCat t;
    set_cat_visible(t.app, false);
    enter_takeover(t.app);
    EXPECT_EQ(t.seen(), "1280x800+0+0");
    exit_takeover(t.app);
    EXPECT_EQ(t.seen(), "240x236+600+300 hidden");
    set_cat_visible(t.app, true);
    EXPECT_EQ(t.seen(), "240x236+600+300");
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{600, 300}));
}

TEST(CatWindowStates, HideAndShowAfterABreakKeepTheCatAtItsPlace) {
    LaggingCat t;
    enter_takeover(t.app);
    EXPECT_EQ(t.seen(), "1280x800+0+0");
    exit_takeover(t.app);
    EXPECT_EQ(t.seen(), "240x236+600+300");
    for (int round = 0; round < 2; ++round) {
        toggle_cat_visible(t.app);
        EXPECT_EQ(t.seen(), "240x236+600+300 hidden");
        toggle_cat_visible(t.app);
        EXPECT_EQ(t.seen(), "240x236+600+300") << "shown where the window manager would put it";
    }
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{600, 300}));
}

TEST(CatWindowStates, OnlyTheUsersMovesAreSaved) {
    LaggingCat t;
    auto move = [&t](shell::Point at) {
        on_cat_window_event(t.app, {shell::WindowEventKind::Moved, at});
    };
    // On its way back from a stretch, the window reports where it passes.
    enter_takeover(t.app);
    t.shell.apply_geometry("cat");
    exit_takeover(t.app);
    move({0, 0});
    move({600, 0});
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{600, 300}));
    t.shell.apply_geometry("cat"); // there
    ASSERT_TRUE(begin_cat_drag(t.app));
    move({320, 150}); // the user carries it
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{320, 150}));

    // Shown again, it may be placed before it goes where it is sent, or after.
    toggle_cat_visible(t.app);
    toggle_cat_visible(t.app);
    move({t.shell.wm_place});
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{320, 150}));
    EXPECT_EQ(t.seen(), "240x236+320+150");
    move({t.shell.wm_place});
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{320, 150}));
    // A window manager that never puts it there: a while later, where it stands is the user's.
    toggle_cat_visible(t.app);
    toggle_cat_visible(t.app);
    move({100, 100});
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{320, 150}));
    t.app.clock.now = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(10); };
    move({110, 100});
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{110, 100}));
}

// Placed before the desktop first shows it, the window is at its place once seen there: a move
// through the window manager right after the start is the user's. Shown again after a hide, the
// same move is the desktop's, still settling the window.
TEST(CatWindowStates, AWindowManagerMoveRightAfterTheStartIsTheUsers) {
    LaggingCat t; // placed at 600,300, shown and seen there
    on_cat_window_event(t.app, {shell::WindowEventKind::Moved, {300, 140}});
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{300, 140}));
    toggle_cat_visible(t.app);
    toggle_cat_visible(t.app);
    t.shell.apply_geometry("cat");
    on_cat_window_event(t.app, {shell::WindowEventKind::Moved, {0, 0}});
    EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{300, 140}));
}

// Shown again after a hide or a break, the window is settled by the desktop for a moment: its moves
// are not saved as they come. When that time is over, where the window then stands at the desk
// size is the user's if the program did not put it there: a move through the window manager a
// second after a break is kept. The desktop's own settling moves, and a window last seen at
// another size, leave the place as it was.
TEST(CatWindowStates, WhereTheWindowStandsWhenItsSettlingTimeIsOverIsSaved) {
    const shell::Size desk{240, 236};
    using Moves = std::vector<std::pair<shell::Point, shell::Size>>;
    const std::pair<const char*, std::function<void(LaggingCat&)>> shows[] = {
        {"after a break",
         [](LaggingCat& t) {
             enter_takeover(t.app);
             t.shell.apply_geometry("cat");
             exit_takeover(t.app);
         }},
        {"after a hide",
         [](LaggingCat& t) {
             toggle_cat_visible(t.app);
             toggle_cat_visible(t.app);
         }},
    };
    struct Case {
        const char* name;
        Moves moves; // reported once the window is back at its place
        std::array<int32_t, 2> saved;
    };
    const Case cases[] = {
        {"moved through the window manager", {{{300, 140}, desk}}, {300, 140}},
        {"moved twice", {{{300, 140}, desk}, {{320, 150}, desk}}, {320, 150}},
        {"the desktop's settling, back at its place",
         {{{520, 544}, desk}, {{600, 300}, desk}},
         {600, 300}},
        {"moved, then last seen at another size",
         {{{300, 140}, desk}, {{0, 0}, {1280, 800}}},
         {600, 300}},
        {"not moved", {}, {600, 300}},
    };
    for (const auto& [show_name, show] : shows) {
        for (const Case& c : cases) {
            LaggingCat t;
            show(t);
            t.shell.apply_geometry("cat"); // the program's own requests, carried out
            for (const auto& [at, size] : c.moves)
                on_cat_window_event(t.app, {shell::WindowEventKind::Moved, at, size});
            EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{600, 300}))
                << show_name << ", " << c.name << ": saved while the desktop settles it";
            t.shell.fire_timers(); // the settling time is over
            EXPECT_EQ(t.saved(), c.saved) << show_name << ", " << c.name;
            EXPECT_EQ(t.app.shared->host.cat_desk->place, (shell::Point{c.saved[0], c.saved[1]}))
                << show_name << ", " << c.name;
        }
    }
}

// A window manager that carries the program's requests out late may stretch the window after its
// settling time is over, whichever way that time ended: the stretched window is no place at the
// desk, and the way back leaves the place where it was.
TEST(CatWindowStates, AStretchCarriedOutLateIsNeverSavedAsAPlace) {
    const std::pair<const char*, std::function<void(LaggingCat&)>> settlings[] = {
        {"its time runs out", [](LaggingCat& t) { t.shell.fire_timers(); }},
        {"the clock passes it before its timer runs",
         [](LaggingCat& t) {
             t.app.clock.now = [] {
                 return std::chrono::steady_clock::now() + std::chrono::seconds(10);
             };
         }},
    };
    for (const auto& [name, settle] : settlings) {
        LaggingCat t;
        enter_takeover(t.app);
        exit_takeover(t.app); // a break over before the window manager did anything
        settle(t);
        t.shell.apply_geometry("cat", 1); // the stretch, at last
        EXPECT_EQ(t.cat().size, (shell::Size{1280, 800})) << name;
        EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{600, 300})) << name;
        EXPECT_EQ(t.app.shared->host.cat_desk->place, (shell::Point{600, 300})) << name;
        EXPECT_EQ(t.seen(), "240x236+600+300") << name;
        EXPECT_EQ(t.saved(), (std::array<int32_t, 2>{600, 300})) << name;
    }
}

// Every order of page messages and tray commands, each carried out by the window manager at any
// moment or not yet: once it has caught up, the window lies across the screen exactly while the
// page asks for it, stands at its place otherwise, and nothing but the place stays saved.
TEST(CatWindowStates, NoOrderOfCommandsLeavesTheWindowStretchedOrSavesAPlaceOnTheWay) {
    // The window manager gets to one request at a time, as often as the host acts.
    const std::vector<std::pair<const char*, std::function<void(LaggingCat&)>>> actions = {
        {"expand", [](LaggingCat& t) { enter_takeover(t.app); }},
        {"compact", [](LaggingCat& t) { exit_takeover(t.app); }},
        {"toggle", [](LaggingCat& t) { toggle_cat_visible(t.app); }},
        {"painted", [](LaggingCat& t) { on_overlay_painted(t.app, 1280, 800); }},
        {"timers", [](LaggingCat& t) { t.shell.fire_timers(); }},
        {"wm", [](LaggingCat& t) { t.shell.apply_geometry("cat", 1); }},
        {"wm", [](LaggingCat& t) { t.shell.apply_geometry("cat", 1); }},
        {"wm", [](LaggingCat& t) { t.shell.apply_geometry("cat", 1); }},
        {"wm", [](LaggingCat& t) { t.shell.apply_geometry("cat", 1); }},
    };
    for (unsigned seed = 1; seed <= 500; ++seed) {
        LaggingCat t;
        unsigned state = seed;
        auto next = [&state](std::size_t n) {
            state = state * 1103515245u + 12345u;
            return (state >> 16) % n;
        };
        std::string steps;
        for (int step = 0; step < 40; ++step) {
            const auto& [name, act] = actions[next(actions.size())];
            act(t);
            steps += std::string(" ") + name;
        }
        const bool across = t.app.shared->host.takeover.has_value();
        const bool hidden = t.app.shared->host.prefs.cat_hidden;
        const std::string expected = across   ? "1280x800+0+0"
                                     : hidden ? "240x236+600+300 hidden"
                                              : "240x236+600+300";
        ASSERT_EQ(t.seen(), expected) << "seed " << seed << ":" << steps;
        ASSERT_EQ(t.saved(), (std::array<int32_t, 2>{600, 300})) << "seed " << seed << ":" << steps;
    }
}

TEST(CatWindowStates, TheLastResortUnveilsOnlyTheStretchThatStartedIt) {
    LaggingCat t;
    enter_takeover(t.app);
    on_overlay_painted(t.app, 1280, 800);
    exit_takeover(t.app);
    enter_takeover(t.app); // within the first one's moment
    std::vector<shell::TimerTick> last_resorts;
    for (const FakeTimer& timer : t.shell.timers)
        if (timer.due == std::chrono::milliseconds(1500)) last_resorts.push_back(timer.tick);
    ASSERT_EQ(last_resorts.size(), 2u);
    EXPECT_TRUE(t.cat().veiled);
    last_resorts[0]();
    EXPECT_TRUE(t.cat().veiled) << "unveiled by the earlier break's timer";
    last_resorts[1]();
    EXPECT_FALSE(t.cat().veiled);
}

TEST(CatWindowStates, ABreakGivesTheKeyboardBackToTheWindowThatHadIt) {
    struct Case {
        const char* name;
        bool cat_had_it;    // the user had clicked the cat before the break
        bool window_gone;   // the window that had it closed during the break
        bool user_moved_on; // the user gave another window the keyboard during the break
        bool id_taken;      // ...and another program's new window was given its id
        std::vector<std::string> desktop_calls;
        bool released;
    };
    const Case cases[] = {
        {"back to the browser", false, false, false, false, {"foreground", "activate 77"}, false},
        {"the browser closed meanwhile",
         false,
         true,
         false,
         false,
         {"foreground", "activate 77"},
         true},
        {"the browser closed and its id went to another program's window",
         false,
         false,
         false,
         true,
         {"foreground", "activate 77"},
         true},
        {"the cat had it", true, false, false, false, {}, true},
        {"the user took it elsewhere", false, false, true, false, {"foreground"}, false},
    };
    for (const Case& c : cases) {
        LaggingCat t;
        FakeDesktop desktop;
        t.app.desktop = &desktop;
        shell::ForegroundWindow browser;
        browser.id = 77;
        browser.pid = 4242;
        browser.started = 1234567;
        desktop.foreground = {browser};
        if (!c.window_gone) desktop.rects[77] = {0, 0, 640, 480};
        if (c.id_taken) desktop.owners[77] = {5151, 7654321};
        if (c.cat_had_it) (void)t.shell.focus_window("cat");
        enter_takeover(t.app);
        EXPECT_TRUE(t.cat().focused) << c.name << ": the overlay's button takes the keys";
        if (c.user_moved_on) t.cat().focused = false;
        exit_takeover(t.app);
        EXPECT_EQ(desktop.calls(), c.desktop_calls) << c.name;
        auto released = std::find(t.shell.calls.begin(), t.shell.calls.end(), "release focus cat");
        EXPECT_EQ(released != t.shell.calls.end(), c.released) << c.name;
    }
}
