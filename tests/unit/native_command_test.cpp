// The `native` command from the sites editor: the lists, saving cleaned entries, closing, and
// nothing from any other window; and how long the machine slept, for the cat window alone.
#include "core/windows.h"
#include "fake_shell.h"
#include "guard/sites_editor.h"
#include "main/native_command.h"

#include <gtest/gtest.h>

namespace {

using Sites = std::vector<std::string>;

// A nullopt here means no list has been saved; the editor then shows the defaults.
std::optional<Sites> stored(TestApp& t) {
    std::lock_guard lock(t.app.shared->host_lock);
    return t.app.shared->host.prefs.sites;
}

// A failing ASSERT returns only from this helper, so the calling test carries on after it.
void open_editor(TestApp& t) {
    open_sites(t.app);
    ASSERT_TRUE(t.shell.window_exists(sites_label));
}

// The second open focuses the existing window and creates no new one, as the recorded shell calls
// show.
TEST(SitesEditor, OpensOnceAt440By420AndIsFocusedAfterwards) {
    TestApp t;
    open_sites(t.app);
    const FakeWindow* w = t.shell.find(sites_label);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->look.page, "sites.html");
    EXPECT_EQ(w->look.width, 440);
    EXPECT_EQ(w->look.height, 420);
    open_sites(t.app);
    EXPECT_EQ(t.shell.calls, (std::vector<std::string>{"create sites", "focus sites"}));
}

// With no saved list, "sites" and "defaults" both carry the seven default domains, and the
// argument is not read.
TEST(NativeSites, AFreshInstallationShowsTheDefaultsAsTheListInForce) {
    TestApp t;
    const std::string defaults = R"(["youtube.com","x.com","tiktok.com","instagram.com",)"
                                 R"("facebook.com","reddit.com","twitch.tv"])";
    EXPECT_EQ(native_command(t.app, "sites", "ignored", sites_label),
              R"({"defaults":)" + defaults + R"(,"sites":)" + defaults + "}");
}

TEST(NativeSites, SavingCleansStoresWritesAndCloses) {
    struct Case {
        const char* arg;
        std::optional<Sites> after;
    };
    const Case cases[] = {
        {" \n[\"HTTPS://www.Reddit.com/r/x\", \"a.com:8080\", \"/path\", \"a.com:8080\"]\n",
         Sites{"reddit.com", "a.com:8080", "a.com:8080"}},
        {"[]", Sites{}},
        // Not a list of texts: the stored list stays as it was.
        {"youtube.com", Sites{"kept.example"}},
        {"[\"a.com\", 3]", Sites{"kept.example"}},
        {"", Sites{"kept.example"}},
    };
    for (const auto& c : cases) {
        Prefs prefs;
        prefs.sites = Sites{"kept.example"};
        TestApp t(prefs);
        open_editor(t);
        EXPECT_EQ(native_command(t.app, "sites-save", c.arg, sites_label), "") << c.arg;
        EXPECT_EQ(stored(t), c.after) << c.arg;
        EXPECT_FALSE(t.shell.window_exists(sites_label)) << c.arg;
        flush_prefs(*t.app.shared);
        EXPECT_EQ(load_prefs(t.dir).sites,
                  c.after == Sites{"kept.example"} ? std::nullopt : c.after)
            << c.arg << ": only a save writes the file";
    }
}

// A saved empty list is not the same as no list: the editor gets [] back, not the defaults.
TEST(NativeSites, AnEmptyListStaysEmptyAndTheEditorOpensEmpty) {
    TestApp t;
    EXPECT_EQ(native_command(t.app, "sites-save", "[]", sites_label), "");
    auto answer = nlohmann::json::parse(native_command(t.app, "sites", "", sites_label));
    EXPECT_EQ(answer["sites"], nlohmann::json::array());
    EXPECT_EQ(answer["defaults"].size(), 7u);
}

TEST(NativeSites, CloseClosesTheEditorOnly) {
    TestApp t;
    open_editor(t);
    EXPECT_EQ(native_command(t.app, "close", "", sites_label), "");
    EXPECT_FALSE(t.shell.window_exists(sites_label));
    EXPECT_EQ(stored(t), std::nullopt);
}

// Only the exact sites_label gets answers, so "Sites" with a capital letter is treated as another
// window. Unknown commands get the empty text even from the editor.
TEST(NativeSites, OtherWindowsAndCommandsGetTheEmptyTextAndChangeNothing) {
    for (const char* window : {"cat", "panel", "onboarding", "walk", "Sites"}) {
        TestApp t;
        open_editor(t);
        for (const char* cmd : {"sites", "sites-save", "close"})
            EXPECT_EQ(native_command(t.app, cmd, "[]", window), "") << window << " " << cmd;
        EXPECT_TRUE(t.shell.window_exists(sites_label)) << window;
        EXPECT_EQ(stored(t), std::nullopt) << window;
    }
    TestApp t;
    for (const char* cmd : {"load", "Sites", "perms", ""})
        EXPECT_EQ(native_command(t.app, cmd, "[]", sites_label), "") << cmd;
}

// The slept clock is injected, and the answer is whole milliseconds as decimal text: 30 minutes is
// 1800000 ms, plus 7, giving "1800007". Window and command names must match exactly.
TEST(NativeCat, TheCatWindowHearsHowLongTheMachineHasSlept) {
    TestApp t;
    std::chrono::milliseconds slept{0};
    t.app.clock.slept = [&] { return slept; };
    EXPECT_EQ(native_command(t.app, "slept", "", cat_label), "0");
    slept = std::chrono::minutes(30) + std::chrono::milliseconds(7);
    EXPECT_EQ(native_command(t.app, "slept", "ignored", cat_label), "1800007");
    for (const char* window : {"panel", "onboarding", "sites", "walk", "Cat"})
        EXPECT_EQ(native_command(t.app, "slept", "", window), "") << window;
    for (const char* cmd : {"Slept", "load", "sites", ""})
        EXPECT_EQ(native_command(t.app, cmd, "", cat_label), "") << cmd;
}

// Awake, the time slept stands still: the boot clock and the monotonic clock run together, and
// the moments between reading one and the other do not count.
TEST(MachineSlept, StandsStillWhileTheMachineIsAwake) {
    // Keeps the lowest and highest reading seen over a 300 ms busy loop.
    std::chrono::milliseconds first = machine_slept();
    EXPECT_GE(first.count(), 0);
    std::chrono::milliseconds low = first;
    std::chrono::milliseconds high = first;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        std::chrono::milliseconds now = machine_slept();
        low = std::min(low, now);
        high = std::max(high, now);
    }
    // Whole milliseconds: a reading may fall on either side of one.
    EXPECT_LE((high - low).count(), 1);
}

} // namespace
