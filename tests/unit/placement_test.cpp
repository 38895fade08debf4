#include "fake_shell.h"

#include "core/windows.h"

#include "main/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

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
    auto resize = std::find(t.shell.calls.begin(), t.shell.calls.end(), "resize 240x236 cat");
    auto move = std::find(t.shell.calls.begin(), t.shell.calls.end(), "move 1500,600 cat");
    EXPECT_LT(resize, move) << "the size is restored before the position";

    t.shell.calls.clear();
    exit_takeover(t.app); // a second compact does nothing
    EXPECT_TRUE(t.shell.calls.empty());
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
