// The `native` command from the sites editor: the lists, saving cleaned entries, closing, and
// nothing from any other window.
#include "core/windows.h"
#include "fake_shell.h"
#include "guard/sites_editor.h"
#include "main/native_command.h"

#include <gtest/gtest.h>

namespace {

using Sites = std::vector<std::string>;

std::optional<Sites> stored(TestApp& t) {
    std::lock_guard lock(t.app.shared->host_lock);
    return t.app.shared->host.prefs.sites;
}

void open_editor(TestApp& t) {
    open_sites(t.app);
    ASSERT_TRUE(t.shell.window_exists(sites_label));
}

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

} // namespace
