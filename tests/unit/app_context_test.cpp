/*
 * Checks that parse_semver splits valid version strings into their parts and refuses malformed
 * ones, and that build_app_context reports version 1.3.0, keeps the asset table by address and
 * carries a default icon only when the decoder passed to it returns one.
 */
#include "core/app_context.h"

#include <gtest/gtest.h>

TEST(SemVer, ParsesValidVersionsAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::optional<SemVer> expected;
    };
    // Refused forms include leading zeros in a number ("01.3.0", "1.0.0-01"; "1.0.0-0a" is
    // accepted), empty parts after "-", "+" or between dots, and any stray character at either
    // end.
    const Case cases[] = {
        {"1.3.0", SemVer{1, 3, 0, "", ""}},
        {"0.0.1", SemVer{0, 0, 1, "", ""}},
        {"10.20.30", SemVer{10, 20, 30, "", ""}},
        {"1.0.0-alpha.1", SemVer{1, 0, 0, "alpha.1", ""}},
        {"1.0.0+build.5", SemVer{1, 0, 0, "", "build.5"}},
        {"1.0.0-rc.1+001", SemVer{1, 0, 0, "rc.1", "001"}},
        {"1.0.0-0a", SemVer{1, 0, 0, "0a", ""}},
        {"1.3", std::nullopt},
        {"1.3.0.0", std::nullopt},
        {"01.3.0", std::nullopt},
        {"1.3.x", std::nullopt},
        {"1..0", std::nullopt},
        {"", std::nullopt},
        {"1.0.0-", std::nullopt},
        {"1.0.0-01", std::nullopt},
        {"1.0.0+", std::nullopt},
        {"1.0.0-a..b", std::nullopt},
        {"-1.0.0", std::nullopt},
        {"1.0.0 ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_semver(c.text), c.expected) << '"' << c.text << '"';
}

namespace {
std::optional<shell::Icon> no_picture(const unsigned char*, std::size_t) {
    return std::nullopt;
}
std::optional<shell::Icon> two_by_one(const unsigned char*, std::size_t) {
    return shell::Icon{2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
}
} // namespace

TEST(AppContext, CarriesTheVersionTheAssetsAndAnIconOnlyWhenItDecodes) {
    AssetTable assets{};
    const unsigned char png[] = {0x89, 'P', 'N', 'G'};
    // Both decoders ignore their bytes, so only the decoder chosen decides whether an icon
    // appears.
    AppContext with_icon = build_app_context(assets, png, sizeof png, two_by_one);
    EXPECT_EQ(with_icon.version, (SemVer{1, 3, 0, "", ""}));
    EXPECT_EQ(with_icon.assets, &assets);
    ASSERT_TRUE(with_icon.default_icon);
    EXPECT_EQ(with_icon.default_icon->width, 2);

    AppContext without = build_app_context(assets, png, sizeof png, no_picture);
    EXPECT_FALSE(without.default_icon);
}
