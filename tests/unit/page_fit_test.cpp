/*
 * Checks fit_page on a 780 by 540 page: as the cases show, the zoom is the tighter of the room's
 * width and height ratios, capped at 1 and floored at 0.25, and the size is the page times that
 * zoom.
 */
#include "shell/page_fit.h"

#include <gtest/gtest.h>

using shell::fit_page;
using shell::PageFit;

TEST(PageFit, KeepsAPageThatFitsAndScalesOneThatDoesNotWhole) {
    struct Case {
        const char* name;
        int room_width, room_height;
        PageFit expected;
    };
    const Case cases[] = {
        {"room to spare", 1920, 1040, {780, 540, 1.0}},
        {"exactly the page", 780, 540, {780, 540, 1.0}},
        // About a 1920 x 1080 screen at scale 2, less a desktop panel and a title bar.
        {"too short", 960, 405, {585, 405, 0.75}},
        {"too narrow", 390, 540, {390, 270, 0.5}},
        {"both, the tighter wins", 624, 270, {390, 270, 0.5}},
        {"never below a quarter", 10, 10, {195, 135, 0.25}},
    };
    for (const Case& c : cases) {
        // Too short: 405 / 540 is 0.75, and 780 times 0.75 is 585.
        PageFit got = fit_page(780, 540, c.room_width, c.room_height);
        EXPECT_EQ(got.width, c.expected.width) << c.name;
        EXPECT_EQ(got.height, c.expected.height) << c.name;
        EXPECT_DOUBLE_EQ(got.zoom, c.expected.zoom) << c.name;
    }
}
