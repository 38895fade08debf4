// The guard's watch: when it looks, the three styles, their ends and cooldowns, and the one
// commit between the watch and the test swat.
#include "guard/guard.h"
#include "guard/swat.h"
#include "guard/test_swat.h"
#include "guard/walk_commands.h"
#include "guard_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Calls = std::vector<std::string>;

Prefs with_style(std::optional<std::string> style, std::optional<bool> on = std::nullopt) {
    Prefs prefs;
    prefs.swat_style = std::move(style);
    prefs.swat_on = on;
    return prefs;
}

TEST(GuardActive, OnlyARunningFocusSession) {
    struct Case {
        const char* state;
        bool active;
    };
    const Case cases[] = {
        {"null", false},
        {R"({"mode":"focus","running":true})", true},
        {R"({"running":true})", true},
        {R"({"mode":7,"running":true})", true},
        {R"({"mode":"short","running":true})", false},
        {R"({"mode":"long","running":true})", false},
        {R"({"mode":"Focus","running":true})", false},
        {R"({"mode":"focus","running":"true"})", false},
        {R"({"mode":"focus","running":1})", false},
        {R"({"mode":"focus"})", false},
        {R"({"mode":"focus","running":false})", false},
        {R"([true])", false},
    };
    for (const auto& c : cases) {
        GuardApp g;
        g.set_state(c.state);
        EXPECT_EQ(guard_active(*g.app().shared), c.active) << c.state;
    }
}

TEST(GuardWatch, StrictReachesAtOnceWithoutAWarning) {
    GuardApp g(with_style("strict"));
    guard_pass(g.app());
    EXPECT_EQ(g.sleeps, std::vector<std::chrono::milliseconds>{400ms});
    ASSERT_EQ(g.cat_calls().size(), 1u);
    EXPECT_TRUE(g.cat_calls()[0].starts_with("swatAim(")) << g.cat_calls()[0];
    EXPECT_TRUE(g.shell().window_exists(walk_label));
    auto swat = g.swat();
    EXPECT_TRUE(swat.swatting);
    ASSERT_TRUE(swat.episode);
    EXPECT_FALSE(swat.episode->gentle);
    EXPECT_EQ(swat.episode->distraction.window, chromium_window);
}

TEST(GuardWatch, WarnStyleWarnsLooksAgainAndReachesForTheSameWindow) {
    for (auto style : {std::optional<std::string>(), std::optional<std::string>("warn"),
                       std::optional<std::string>("Strict"), std::optional<std::string>("")}) {
        GuardApp g(with_style(style));
        guard_pass(g.app());
        EXPECT_EQ(g.sleeps, (std::vector<std::chrono::milliseconds>{400ms, 600ms}));
        ASSERT_EQ(g.cat_calls().size(), 2u) << style.value_or("null");
        EXPECT_EQ(g.cat_calls()[0], "swat(\"warn\")");
        EXPECT_TRUE(g.cat_calls()[1].starts_with("swatAim("));
        EXPECT_TRUE(g.swat().episode);
        // Recognised twice, each time with the address read.
        EXPECT_EQ(g.accessibility.calls().size(), 3u); // two addresses and the selected tab
    }
}

TEST(GuardWatch, GentleShakesItsHeadClosesNothingAndIsQuietFor8s) {
    GuardApp g(with_style("gentle"));
    guard_pass(g.app());
    EXPECT_EQ(g.cat_calls(), (Calls{"swat(\"warn\")", "swat(\"nono\")"}));
    EXPECT_FALSE(g.shell().window_exists(walk_label));
    auto swat = g.swat();
    EXPECT_FALSE(swat.swatting);
    EXPECT_FALSE(swat.episode);
    EXPECT_EQ(swat.cooldown_until, g.now + 8s);
    EXPECT_EQ(g.swats(), 0u);
    for (auto call : g.desktop.calls())
        EXPECT_TRUE(call == "foreground") << call;

    // Quiet for 8 s: the passes meanwhile do not even look.
    const auto looked = g.desktop.calls().size();
    for (int i = 0; i < 19; ++i)
        guard_pass(g.app());
    EXPECT_EQ(g.desktop.calls().size(), looked);
    guard_pass(g.app()); // 20 × 400 ms = 8 s
    EXPECT_GT(g.desktop.calls().size(), looked);
}

struct LookCase {
    const char* what;
    std::function<void(GuardApp&)> during_look;
};

TEST(GuardWatch, AChangeDuringTheLookCalmsTheCatAndQuietsFor3s) {
    const LookCase cases[] = {
        {"another window in front", [](GuardApp& g) { g.desktop.foreground = {editor_window}; }},
        {"nothing in front", [](GuardApp& g) { g.desktop.foreground = {std::nullopt}; }},
        {"the timer paused",
         [](GuardApp& g) { g.set_state(R"({"mode":"focus","running":false})"); }},
        {"the same window on a harmless site",
         [](GuardApp& g) {
             g.accessibility.address_bars[chromium_window.id] = "https://example.org/";
         }},
    };
    for (const auto& c : cases) {
        for (auto style : {"warn", "gentle"}) {
            if (std::string(c.what).find("harmless") != std::string::npos &&
                std::string(style) == "gentle")
                continue; // the gentle style does not look at the address again
            GuardApp g(with_style(style));
            g.on_sleep = [&](std::chrono::milliseconds rest) {
                if (rest == guard_look) c.during_look(g);
            };
            guard_pass(g.app());
            EXPECT_EQ(g.cat_calls(), (Calls{"swat(\"warn\")", "swat(\"calm\")"})) << c.what;
            EXPECT_FALSE(g.shell().window_exists(walk_label)) << c.what;
            auto swat = g.swat();
            EXPECT_FALSE(swat.swatting) << c.what;
            EXPECT_EQ(swat.cooldown_until, g.now + 3s) << c.what;
        }
    }
}

TEST(GuardWatch, AnotherListedSiteInTheSameWindowIsReachedFor) {
    GuardApp g;
    g.on_sleep = [&](std::chrono::milliseconds rest) {
        if (rest != guard_look) return;
        g.accessibility.address_bars[chromium_window.id] = "https://reddit.com/";
        g.desktop.foreground = {shell::ForegroundWindow{chromium_window.id, "reddit - Chromium",
                                                        chromium_window.pid, chromium_window.exe}};
    };
    guard_pass(g.app());
    ASSERT_TRUE(g.swat().episode);
    EXPECT_EQ(g.swat().episode->distraction.window.title, "reddit - Chromium");
}

TEST(GuardWatch, DoesNothingWhenOffOrNoSessionRunsOrNothingDistracts) {
    struct Case {
        const char* what;
        Prefs prefs;
        const char* state;
        std::optional<shell::ForegroundWindow> front;
        bool looks; // whether the foreground is asked at all
    };
    const Case cases[] = {
        {"switched off", with_style("strict", false), R"({"running":true})", chromium_window,
         false},
        {"no state yet", with_style("strict"), "null", chromium_window, false},
        {"a break runs", with_style("strict"), R"({"mode":"short","running":true})",
         chromium_window, false},
        {"paused", with_style("strict"), R"({"mode":"focus","running":false})", chromium_window,
         false},
        {"an editor in front", with_style("strict"), R"({"running":true})", editor_window, true},
    };
    for (const auto& c : cases) {
        GuardApp g(c.prefs);
        g.set_state(c.state);
        g.desktop.foreground = {c.front};
        guard_pass(g.app());
        EXPECT_EQ(g.shell().evals.size(), 0u) << c.what;
        EXPECT_FALSE(g.swat().swatting) << c.what;
        EXPECT_EQ(!g.desktop.calls().empty(), c.looks) << c.what;
    }
}

TEST(GuardWatch, SwitchedOnExplicitlyOrNeverChosenBothWatch) {
    for (auto on : {std::optional<bool>(true), std::optional<bool>()}) {
        GuardApp g(with_style("strict", on));
        guard_pass(g.app());
        EXPECT_TRUE(g.swat().episode);
    }
}

TEST(GuardWatch, AResponseCommittedMeanwhileKeepsThePassOut) {
    GuardApp g(with_style("strict"));
    // The test swat commits while the watch is still recognising the window.
    bool committed = false;
    g.desktop.on_foreground = [&] {
        if (!committed) committed = commit_swat(*g.app().shared);
    };
    guard_pass(g.app());
    EXPECT_TRUE(committed);
    EXPECT_EQ(g.shell().evals.size(), 0u);
    EXPECT_FALSE(g.shell().window_exists(walk_label));
    EXPECT_TRUE(g.swat().swatting); // still the test swat's
    EXPECT_FALSE(commit_swat(*g.app().shared));
}

TEST(GuardWatch, NoPassWhileAResponseRuns) {
    GuardApp g(with_style("strict"));
    ASSERT_TRUE(commit_swat(*g.app().shared));
    guard_pass(g.app());
    EXPECT_TRUE(g.desktop.calls().empty());
}

// The browser is slow to tell its address, and the user moves to another tab of the same window
// meanwhile: the title read before that look names a listed site, the tab now shown does not.
// Neither the watch's look nor the tap's last look before the keys may go by that stale title.
TEST(GuardLastLook, ATabSwitchDuringTheAddressLookIsJudgedByTheTabNowShown) {
    const shell::ForegroundWindow videos{chromium_window.id, "Cat videos - YouTube - Chromium",
                                         chromium_window.pid, chromium_window.exe};
    const shell::ForegroundWindow report{chromium_window.id, "Quarterly report - Docs",
                                         chromium_window.pid, chromium_window.exe};
    const std::string id = std::to_string(chromium_window.id);
    auto switch_tabs_during_the_look = [&](GuardApp& g) {
        g.desktop.foreground = {videos};
        g.accessibility.on_query = [&g, &report] {
            g.desktop.foreground = {report};
            g.accessibility.address_bars[chromium_window.id] = "https://docs.example.org/d/1";
        };
    };

    // The watch: no reach for the report.
    GuardApp watch(with_style("strict"));
    switch_tabs_during_the_look(watch);
    guard_pass(watch.app());
    EXPECT_FALSE(watch.swat().swatting);
    EXPECT_TRUE(watch.cat_calls().empty());
    EXPECT_FALSE(watch.shell().window_exists(walk_label));

    // The tap: no Ctrl+W for the report; the swat still counts.
    GuardApp tap;
    run_swat(tap.app(), Distraction{videos, true}, false);
    tap.show_the_reach();
    switch_tabs_during_the_look(tap);
    tap.hit();
    for (int i = 0; i < 500 && tap.swats() < 1; ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(50ms); // for a key it should not send
    EXPECT_EQ(tap.swats(), 1u);
    for (const auto& call : tap.desktop.calls())
        EXPECT_FALSE(call.starts_with("ctrl+w")) << call;
    EXPECT_EQ(tap.accessibility.calls().back(), "address bar " + id + " 1000ms");
}

TEST(TestSwat, WarnsThenReachesGentlyForWhateverIsInFront) {
    GuardApp g(with_style("strict", false)); // it asks no switch, timer or list
    g.set_state("null");
    g.desktop.foreground = {editor_window};
    g.desktop.rects[editor_window.id] = {200, 100, 600, 400};
    test_swat(g.app());
    EXPECT_EQ(g.sleeps, std::vector<std::chrono::milliseconds>{2000ms});
    ASSERT_EQ(g.cat_calls().size(), 2u);
    EXPECT_EQ(g.cat_calls()[0], "swat(\"warn\")");
    auto swat = g.swat();
    ASSERT_TRUE(swat.episode);
    EXPECT_TRUE(swat.episode->gentle);
    EXPECT_TRUE(swat.episode->distraction.in_browser);
    EXPECT_EQ(swat.episode->distraction.window, editor_window);
}

TEST(TestSwat, NothingInFrontOrAResponseUnderWayDoesNothing) {
    GuardApp g;
    g.desktop.foreground = {std::nullopt};
    test_swat(g.app());
    EXPECT_FALSE(g.swat().swatting);
    g.desktop.foreground = {editor_window};
    ASSERT_TRUE(commit_swat(*g.app().shared));
    test_swat(g.app());
    EXPECT_TRUE(g.shell().evals.empty());
}

} // namespace
