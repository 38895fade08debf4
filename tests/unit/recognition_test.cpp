// Recognition: hosts as typed or shown in an address bar, the address, title and app rules, and
// the foreground window read through the desktop fakes.
#include "fake_desktop.h"
#include "fake_shell.h"
#include "guard/recognition.h"
#include "guard/sites.h"
#include "turkish_locale.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct HostCase {
    const char* text;
    const char* host;
};

TEST(NormalizeHost, GivesTheBareLowerCaseHostWithItsPort) {
    const HostCase cases[] = {
        {"youtube.com", "youtube.com"},
        {"  YouTube.COM \t\n", "youtube.com"},
        {"https://www.youtube.com/watch?v=1", "youtube.com"},
        {"HTTP://WWW.Reddit.com", "reddit.com"},
        {"www.reddit.com/r/cats", "reddit.com"},
        {"reddit.com?x=1", "reddit.com"},
        {"reddit.com#top", "reddit.com"},
        {"reddit.com some words", "reddit.com"},
        {"localhost:8080/path", "localhost:8080"},
        {"https://m.youtube.com:443/x", "m.youtube.com:443"},
        {"chrome://newtab/", "newtab"},
        {"view-source:https://x.com/", "x.com"}, // the first "://" ends the scheme
        {"www.", ""},
        {"www", "www"},
        {"www.x", "x"},
        {"/just/a/path", ""},
        {"?q=1", ""},
        {"#frag", ""},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize_host(c.text), c.host) << "for \"" << c.text << "\"";
}

// Sites, addresses and titles in any script: trimmed of Unicode white space and lower-cased by
// Unicode's rules, so that a site typed in capitals matches its address and its title.
TEST(NormalizeHost, TrimsAndLowerCasesByUnicodesRules) {
    const HostCase cases[] = {
        {"\xc3\x84RZTE.de", "\xc3\xa4rzte.de"},                    // ÄRZTE.de
        {"https://www.\xc3\x84RZTE.DE/praxis", "\xc3\xa4rzte.de"}, // with scheme and path
        {"\xd0\x9f\xd0\xa0\xd0\x98\xd0\x9c\xd0\x95\xd0\xa0.\xd0\xa0\xd0\xa4",
         "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0\xb5\xd1\x80.\xd1\x80\xd1\x84"}, // ПРИМЕР.РФ
        {"\xce\x91\xce\x92\xce\x93.GR", "\xce\xb1\xce\xb2\xce\xb3.gr"},        // ΑΒΓ.GR
        {"\xc2\xa0youtube.com\xc2\xa0", "youtube.com"},                        // no-break spaces
        {"\xe3\x80\x80YouTube.com\xe2\x80\xa8", "youtube.com"}, // ideographic, line sep.
        {"\xe2\x80\x83\t", ""},                                 // an em space alone
        {"caf\xc3\xa9.example", "caf\xc3\xa9.example"},         // already lower case
        {"\xc4\xb0nstagram.com", "instagram.com"},              // a dotted capital İ: a plain i
        {"bad\xff"
         "byte.com",
         "bad\xef\xbf\xbd"
         "byte.com"}, // not UTF-8: U+FFFD
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize_host(c.text), c.host) << "for \"" << c.text << "\"";

    const std::vector<std::string> umlaut_site = {"\xc3\x84RZTE.de"};
    EXPECT_TRUE(address_matches("https://www.\xc3\xa4rzte.de/", umlaut_site));
    EXPECT_TRUE(address_matches("\xc3\x84rzte.DE", umlaut_site));
    EXPECT_TRUE(title_matches("\xc3\x84RZTE \xe2\x80\x93 Startseite", umlaut_site));
    EXPECT_TRUE(title_matches("\xc3\xa4rzte near you", umlaut_site));
    EXPECT_TRUE(is_browser("/opt/ZEN/ZEN"));
}

struct MatchCase {
    const char* text;
    bool matches;
};

const std::vector<std::string> defaults(DEFAULT_DISTRACTING_SITES.begin(),
                                        DEFAULT_DISTRACTING_SITES.end());

// The user's language decides nothing: under a Turkish locale "I" still lowers to "i" (not to the
// dotless "ı"), so sites, titles and executables with capital I are recognised as anywhere else,
// and the dotted capital "İ" lowers to a plain "i" in every locale.
TEST(Recognise, TheSameInATurkishLocale) {
    TurkishLocale turkish;
    ASSERT_TRUE(turkish.active()) << turkish_locale_missing;

    const HostCase hosts[] = {
        {"LinkedIn.com", "linkedin.com"},
        {"IMDb.com", "imdb.com"},
        {"https://www.INSTAGRAM.COM/reels", "instagram.com"},
        {"\xc4\xb0nstagram.com", "instagram.com"}, // İnstagram.com
        {"\xc4\xb1mdb.com", "\xc4\xb1mdb.com"},    // a dotless ı typed as such stays one
    };
    for (const auto& c : hosts)
        EXPECT_EQ(normalize_host(c.text), c.host) << "for \"" << c.text << "\"";

    EXPECT_TRUE(address_matches("https://imgur.com/gallery/cats", {"Imgur.com"}));
    EXPECT_TRUE(address_matches("https://IMGUR.COM/", {"imgur.com"}));
    EXPECT_TRUE(title_matches("Instagram", defaults));
    EXPECT_TRUE(title_matches("\xc4\xb0NSTAGRAM", defaults)); // İNSTAGRAM
    EXPECT_TRUE(is_browser("/opt/Chromium/CHROMIUM"));
    EXPECT_TRUE(is_browser("/opt/VIVALDI/VIVALDI"));

    const auto no_address = [] { return std::optional<std::string>(); };
    auto tab =
        recognise({7, "Instagram", 4242, "/usr/lib/chromium/chromium"}, 999, defaults, no_address);
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->in_browser);
    auto app = recognise({9, "t", 12, "/opt/Instagram/INSTAGRAM"}, 999, defaults, no_address);
    ASSERT_TRUE(app);
    EXPECT_FALSE(app->in_browser);
}

TEST(AddressMatches, NamesAListedSiteOrASubdomainOfOne) {
    const MatchCase cases[] = {
        {"youtube.com", true},
        {"https://www.youtube.com/watch?v=dQw4", true},
        {"HTTPS://YOUTUBE.COM:443/feed", true},
        {"m.youtube.com", true},
        {"a.b.music.youtube.com/x", true},
        {"notyoutube.com", false}, // ends with the site but without the dot before it
        {"youtube.com.evil.example", false},
        {"youtube", false},                  // a host without a dot
        {"funny cat videos youtube", false}, // a search phrase
        {"x.com/home", true},
        {"box.com", false},
        {"https://example.org/youtube.com", false}, // the site is only in the path
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(address_matches(c.text, defaults), c.matches) << "for \"" << c.text << "\"";
}

TEST(AddressMatches, StoredEntriesAreNormalisedAndOnesWithAPortNeverMatch) {
    EXPECT_TRUE(address_matches("https://www.twitch.tv/x", {"  HTTPS://WWW.Twitch.TV/dir "}));
    EXPECT_FALSE(address_matches("http://example.test:8000/", {"example.test:8000"}));
    EXPECT_FALSE(address_matches("example.test", {"", "   "}));
    EXPECT_FALSE(address_matches("youtube.com", {}));
}

TEST(TitleMatches, NamesASiteByItsLabelOfThreeBytesOrMore) {
    const MatchCase cases[] = {
        {"Funny cats - YouTube - Chromium", true},
        {"reddit: the front page", true},
        {"How I quit TikTok | Blog - Firefox", true}, // a title that merely mentions a site
        {"Home / X", true},                           // the one-letter site's own ending
        {"(3) Someone on X: \"hello\" / X - Chromium", true},
        {"Xylophone lessons", false},
        {"box / xylophones", true}, // " / x" is all the rule asks for
        {"Quarterly report.odt", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(title_matches(c.text, defaults), c.matches) << "for \"" << c.text << "\"";
}

TEST(TitleMatches, ShortLabelsNeverMatchExceptTheOneLetterSite) {
    EXPECT_FALSE(title_matches("Go to fb now", {"fb.com"}));
    EXPECT_FALSE(title_matches("a / b", {"b.com"})); // the " / " rule is the one site's alone
    EXPECT_TRUE(title_matches("Home / X", {"https://www.X.com/"}));
    EXPECT_TRUE(title_matches("My Example.test page", {"example.test:8000"})); // its label
    EXPECT_FALSE(title_matches("Funny cats - YouTube", {}));
}

const shell::ForegroundWindow chromium{7, "New Tab - Chromium", 4242, "/usr/lib/chromium/chromium"};

struct RecogniseCase {
    const char* what;
    shell::ForegroundWindow window;
    std::optional<std::string> address;
    std::optional<bool> in_browser; // nothing: no distraction
};

TEST(Recognise, BrowsersByListAppsByNameOwnWindowsNever) {
    const std::uint32_t own = 999;
    const RecogniseCase cases[] = {
        {"listed address", chromium, "https://www.youtube.com/watch", true},
        {"harmless address, harmless title", chromium, "https://example.org/", std::nullopt},
        {"harmless address, listed title",
         {7, "Why I left Reddit - Blog", 4242, "/usr/lib/chromium/chromium"},
         "https://example.org/",
         true},
        {"no address, listed title",
         {7, "YouTube - Chromium", 4242, "/usr/lib/chromium/chromium"},
         std::nullopt,
         true},
        {"search phrase, harmless title", chromium, "youtube videos", std::nullopt},
        {"firefox by its file name",
         {8, "Mozilla Firefox", 11, "/usr/lib/firefox-esr/firefox-esr"},
         "reddit.com",
         true},
        {"snap chromium runs chrome",
         {8, "t", 11, "/snap/chromium/2890/usr/lib/chromium-browser/chrome"},
         "x.com",
         true},
        {"capitals in the file name", {8, "t", 11, "/opt/Brave/BRAVE"}, "x.com", true},
        {"librewolf", {8, "t", 11, "/usr/share/librewolf/librewolf"}, "x.com", true},
        {"zen's own build", {8, "t", 11, "/opt/zen/zen-bin"}, "x.com", true},
        {"zen under flatpak", {8, "t", 11, "/app/zen/zen"}, "x.com", true},
        {"a name that only begins like a browser",
         {8, "YouTube", 11, "/usr/bin/chromecast-helper"},
         "youtube.com",
         std::nullopt},
        {"an app by a word in its name", {9, "Store", 12, "/usr/games/steam"}, std::nullopt, false},
        {"an app word anywhere, .exe stems",
         {9, "t", 12, "/opt/x/MySteamRunner.exe.exe"},
         std::nullopt,
         false},
        {"an app with a listed title is no browser",
         {9, "YouTube", 12, "/usr/bin/mpv"},
         "youtube.com",
         std::nullopt},
        {"an unreadable executable", {9, "YouTube", 12, ""}, "youtube.com", std::nullopt},
        {"the program's own window",
         {10, "YouTube", own, "/usr/lib/chromium/chromium"},
         "youtube.com",
         std::nullopt},
    };
    for (const auto& c : cases) {
        auto found = recognise(c.window, own, defaults, [&] { return c.address; });
        ASSERT_EQ(found.has_value(), c.in_browser.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(found->in_browser, *c.in_browser) << c.what;
            EXPECT_EQ(found->window, c.window) << c.what;
        }
    }
}

TEST(Recognise, AnEmptyListLeavesBrowsersAloneButStillCatchesApps) {
    auto none = [] { return std::optional<std::string>("youtube.com"); };
    EXPECT_FALSE(recognise({7, "YouTube", 1, "/usr/bin/firefox"}, 2, {}, none));
    EXPECT_TRUE(recognise({7, "t", 1, "/usr/bin/instagram-desktop"}, 2, {}, none));
}

TEST(IsDistractingForeground, ReadsTheForegroundThenTheBrowsersAddressWithABound) {
    Prefs prefs;
    prefs.sites = std::vector<std::string>{"example.test"};
    TestApp t(prefs);
    FakeDesktop desktop;
    FakeAccessibility accessibility;
    t.app.desktop = &desktop;
    t.app.accessibility = &accessibility;

    desktop.foreground = {chromium};
    accessibility.address_bars[chromium.id] = "http://sub.example.test:8000/page";
    auto found = is_distracting_foreground(t.app);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->in_browser);
    EXPECT_EQ(accessibility.calls(), std::vector<std::string>{"address bar 7 1000ms"});

    // The user's stored list is in force: a default site is no longer one.
    accessibility.address_bars[chromium.id] = "https://youtube.com/";
    EXPECT_FALSE(is_distracting_foreground(t.app));

    // The program's own windows never count, and an app is never asked for an address.
    desktop.foreground = {shell::ForegroundWindow{3, "example.test", std::uint32_t(::getpid()),
                                                  "/usr/lib/chromium/chromium"}};
    EXPECT_FALSE(is_distracting_foreground(t.app));
    desktop.foreground = {shell::ForegroundWindow{4, "t", 5, "/usr/games/steam"}};
    EXPECT_TRUE(is_distracting_foreground(t.app));
    desktop.foreground = {std::nullopt};
    EXPECT_FALSE(is_distracting_foreground(t.app));
    EXPECT_EQ(accessibility.calls().size(), 2u);
}

TEST(IsDistractingForeground, NothingWithoutADesktop) {
    TestApp t;
    EXPECT_FALSE(is_distracting_foreground(t.app));
}

} // namespace
