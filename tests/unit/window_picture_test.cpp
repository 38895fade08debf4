#include "shell/gtk/window_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using shell::Rect;
using shell::gtk::copy_pixels;
using shell::gtk::drawn_across;
using shell::gtk::shows_something;

namespace {
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A window's drawing of `width` x `height` pixels made at display scale `scale`, painted opaque
// over the logical area `painted_width` x `painted_height` from its top left corner.
Surface drawing(int width, int height, double scale, double painted_width, double painted_height) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                    cairo_surface_destroy);
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 1);
    cairo_rectangle(cr, 0, 0, painted_width, painted_height);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    return surface;
}

std::uint32_t pixel(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}
} // namespace

TEST(WindowPicture, DrawnAcrossOnlyWhenTheFarCornerPixelIsDrawn) {
    struct Case {
        const char* name;
        double scale, painted_width, painted_height;
        bool across;
    };
    const Case cases[] = {
        {"drawn whole", 1, 80, 60, true},
        {"drawn whole at scale 2", 2, 40, 30, true},
        {"drawn at the size before a stretch", 1, 40, 30, false},
        {"drawn at scale 2 over a quarter", 2, 20, 15, false},
        {"empty", 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        Surface picture = drawing(80, 60, c.scale, c.painted_width, c.painted_height);
        EXPECT_EQ(drawn_across(picture.get()), c.across) << c.name;
    }
}

// The paw on the tab is looked for in a few pixels: only pixels inside the part count, and a part
// that reaches off the drawing, or lies wholly off it, is read only where it overlaps.
TEST(WindowPicture, ShowsSomethingOnlyWherePixelsInThePartAreDrawn) {
    // 60 x 40 pixels at scale 2: the logical 10 x 5 painted is pixels 0..19 x 0..9.
    Surface surface = drawing(60, 40, 2, 10, 5);
    struct Case {
        const char* what;
        std::vector<Rect> area;
        bool shows;
    };
    const Case cases[] = {
        {"inside the painting", {{5, 5, 3, 3}}, true},
        {"its last pixel, in physical pixels", {{19, 9, 1, 1}}, true},
        {"just beside it: the logical size read as pixels would say yes", {{20, 0, 5, 10}}, false},
        {"just below it", {{0, 10, 20, 5}}, false},
        {"reaching off the drawing's top left into the painting", {{-5, -5, 6, 6}}, true},
        {"wholly off the drawing", {{-30, -30, 10, 10}}, false},
        {"off the far side", {{55, 35, 100, 100}}, false},
        {"a later part of several", {{40, 30, 5, 5}, {18, 8, 1, 1}}, true},
        {"an empty part", {{5, 5, 0, 0}}, false},
        {"no parts", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shows_something(surface.get(), c.area), c.shows) << c.what;

    Surface failed(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40000, 40000),
                   cairo_surface_destroy);
    EXPECT_FALSE(shows_something(failed.get(), {{0, 0, 10, 10}}));
    EXPECT_FALSE(shows_something(nullptr, {{0, 0, 10, 10}}));
}

TEST(WindowPicture, ADrawingThatCouldNotBeMadeReachesNowhere) {
    // Too large for an image: the surface comes back in an error state, with no pixels.
    Surface failed(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40000, 40000),
                   cairo_surface_destroy);
    ASSERT_NE(cairo_surface_status(failed.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_FALSE(drawn_across(failed.get()));
    EXPECT_FALSE(drawn_across(nullptr));
}

// A drawing made at display scale 2 goes onto a surface counting in pixels whole: not at half its
// size in the top left quarter, with the rest left empty.
TEST(WindowPicture, ACopyCoversItsTargetPixelForPixelAtEveryScale) {
    for (double scale : {1.0, 2.0, 3.0}) {
        Surface picture = drawing(120, 90, scale, 120 / scale, 90 / scale);
        Surface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 90),
                       cairo_surface_destroy);
        copy_pixels(target.get(), picture.get());
        for (auto [x, y] : {std::pair{0, 0}, {119, 0}, {0, 89}, {119, 89}, {60, 45}})
            EXPECT_EQ(pixel(target.get(), x, y), pixel(picture.get(), x, y))
                << "scale " << scale << " at " << x << ", " << y;
    }
}
