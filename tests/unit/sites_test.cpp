// The list of distracting sites: which one is in force, cleaning the editor's entries, and the
// editor's text.
#include "fake_shell.h"
#include "guard/sites.h"
#include "turkish_locale.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Sites = std::vector<std::string>;

TEST(DefaultSites, SevenBareHostsOneWithAOneLetterLabel) {
    ASSERT_EQ(DEFAULT_DISTRACTING_SITES.size(), 7u);
    int one_letter = 0;
    std::set<std::string_view> distinct;
    for (auto site : DEFAULT_DISTRACTING_SITES) {
        EXPECT_EQ(clean_site_list({std::string(site)}), Sites{std::string(site)}) << site;
        auto dot = site.find('.');
        ASSERT_NE(dot, std::string_view::npos) << site;
        if (dot == 1) ++one_letter;
        distinct.insert(site);
    }
    EXPECT_EQ(one_letter, 1);
    EXPECT_EQ(distinct.size(), 7u);
    EXPECT_EQ(default_sites_json().size(), 7u);
    EXPECT_EQ(default_sites_json()[1], std::string(DEFAULT_DISTRACTING_SITES[1]));
}

TEST(SiteList, TheStoredListEvenEmptyElseTheDefaults) {
    TestApp fresh;
    EXPECT_EQ(site_list(*fresh.app.shared),
              Sites(DEFAULT_DISTRACTING_SITES.begin(), DEFAULT_DISTRACTING_SITES.end()));
    Prefs empty;
    empty.sites = Sites{};
    TestApp off(empty);
    EXPECT_EQ(site_list(*off.app.shared), Sites{});
    Prefs own;
    own.sites = Sites{"b.example", "a.example", "b.example"};
    TestApp mine(own);
    EXPECT_EQ(site_list(*mine.app.shared), *own.sites);
    EXPECT_EQ(stored_or_default_sites(std::nullopt).size(), 7u);
}

TEST(CleanSiteList, BareHostsInTheUsersOrderRepeatsKeptEmptiesDropped) {
    EXPECT_EQ(clean_site_list({" HTTPS://www.YouTube.com/watch?v=1 ", "", "/only/a/path",
                               "reddit.com#x", "?q", "example.test:8080/x", "reddit.com"}),
              (Sites{"youtube.com", "reddit.com", "example.test:8080", "reddit.com"}));
}

// What the user types is stored as they typed it, lower-cased the same in every locale: under a
// Turkish one a capital I must not turn into a dotless ı that no address ever shows.
TEST(CleanSiteList, TheSameInATurkishLocale) {
    TurkishLocale turkish;
    ASSERT_TRUE(turkish.active()) << turkish_locale_missing;
    EXPECT_EQ(
        clean_site_list({"LinkedIn.com", "IMDb.com", " https://www.Imgur.com/x ", "INSTAGRAM.COM"}),
        (Sites{"linkedin.com", "imdb.com", "imgur.com", "instagram.com"}));
}

TEST(ParseSiteList, OnlyAJsonArrayOfStrings) {
    EXPECT_EQ(parse_site_list(" \n[\"a.com\", \"b.com\"]\t"), (Sites{"a.com", "b.com"}));
    EXPECT_EQ(parse_site_list("[]"), Sites{});
    for (const char* bad : {"youtube.com", "", "{}", "[1]", "[\"a\", null]", "\"a\"", "[\"a\""})
        EXPECT_EQ(parse_site_list(bad), std::nullopt) << bad;
    EXPECT_EQ(parse_site_list(std::string(1000, '[') + std::string(1000, ']')), std::nullopt);
}

} // namespace
