#include "fake_shell.h"

#include "main/windows.h"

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
