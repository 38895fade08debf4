/*
 * Tests scale_icon, which shrinks an RGBA picture by giving each new pixel the average of the
 * source area it covers, weighted by opacity, and checks that create_tray hands the tray a 64 by
 * 64 picture. The picture helper builds an icon from pixels listed in row order.
 */
#include "fake_tray.h"

#include "menu/tray.h"
#include "menu/tray_icon.h"

#include <gtest/gtest.h>

namespace {
using Pixel = std::array<int, 4>;

// Each component is cast to one byte; the pixel count is not checked against width times height.
shell::Icon picture(int width, int height, const std::vector<Pixel>& pixels) {
    shell::Icon icon{width, height, {}};
    for (const Pixel& p : pixels)
        for (int c : p)
            icon.rgba.push_back(static_cast<std::uint8_t>(c));
    return icon;
}
} // namespace

TEST(ScaleIcon, EachPixelIsTheOpacityWeightedAverageOfTheAreaItCovers) {
    struct Case {
        const char* name;
        shell::Icon from;
        int width, height;
        shell::Icon expected;
    };
    const Pixel red{255, 0, 0, 255}, clear{0, 0, 0, 0}, blue{0, 0, 255, 255};
    // Worked numbers: red and blue average to 127.5, rounded to 128; red beside clear keeps colour
    // 255 and halves alpha to 128; going from 3 to 2 each new pixel covers 1.5 source pixels, so
    // (0 + 90 × 0.5) / 1.5 = 30 and (90 × 0.5 + 180) / 1.5 = 150.
    const Case cases[] = {
        {"same size: unchanged", picture(2, 1, {red, blue}), 2, 1, picture(2, 1, {red, blue})},
        {"half of each side", picture(2, 2, {red, red, blue, blue}), 1, 1,
         picture(1, 1, {{128, 0, 128, 255}})},
        {"a transparent neighbour thins the colour, it does not darken it",
         picture(2, 1, {red, clear}), 1, 1, picture(1, 1, {{255, 0, 0, 128}})},
        {"a third of a pixel shared",
         picture(3, 1, {{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}}), 2, 1,
         picture(2, 1, {{30, 30, 30, 255}, {150, 150, 150, 255}})},
    };
    for (const Case& c : cases) {
        shell::Icon scaled = scale_icon(c.from, c.width, c.height);
        EXPECT_EQ(scaled.width, c.expected.width) << c.name;
        EXPECT_EQ(scaled.height, c.expected.height) << c.name;
        EXPECT_EQ(scaled.rgba, c.expected.rgba) << c.name;
    }
}

TEST(ScaleIcon, TheProgramIconOfOneHundredTwentyEightComesDownToSixtyFour) {
    // Left half opaque green, right half transparent: the halves stay halves.
    std::vector<Pixel> pixels;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            pixels.push_back(x < 64 ? Pixel{0, 200, 0, 255} : Pixel{0, 0, 0, 0});
    shell::Icon scaled = scale_icon(picture(128, 128, pixels), 64, 64);
    ASSERT_EQ(scaled.rgba.size(), 64u * 64 * 4);
    for (int x : {0, 31, 32, 63}) {
        // Offset (10 × 64 + x) × 4 is row 10, column x; the halves meet on a whole pixel edge, so
        // columns 31 and 32 take no blend.
        const std::uint8_t* p = &scaled.rgba[(10 * 64 + x) * 4];
        EXPECT_EQ(p[3], x < 32 ? 255 : 0) << x;
        EXPECT_EQ(p[1], x < 32 ? 200 : 0) << x;
    }
}

TEST(TraySetup, TheTrayIsGivenASixtyFourPixelPicture) {
    TrayTestApp t;
    // A single colour is left as it is by averaging, so the first scaled pixel must equal the
    // source colour.
    t.app.icon = picture(128, 128, std::vector<Pixel>(128 * 128, Pixel{10, 20, 30, 255}));
    ASSERT_EQ(create_tray(t.app), std::nullopt);
    const shell::Icon& icon = t.tray.request->icon;
    EXPECT_EQ(icon.width, 64);
    EXPECT_EQ(icon.height, 64);
    EXPECT_EQ(icon.rgba.size(), 64u * 64 * 4);
    EXPECT_EQ((std::vector<std::uint8_t>(icon.rgba.begin(), icon.rgba.begin() + 4)),
              (std::vector<std::uint8_t>{10, 20, 30, 255}));
}
