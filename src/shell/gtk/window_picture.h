// A window's drawing as a picture of its pixels: whether it reaches across the window or shows
// anything in a given part, and how it is copied onto a surface that counts in pixels. A drawing
// made at a display scale carries that scale, and would otherwise be read or copied at its logical
// size.
#pragma once

#include "shell/shell.h"

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace shell::gtk {

// Whether the pixel at (`x`, `y`) of an image surface is not wholly transparent.
inline bool drawn_at(const unsigned char* data, int stride, int x, int y) {
    const unsigned char* row =
        data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    return (reinterpret_cast<const std::uint32_t*>(row)[x] >> 24) != 0;
}

// The pixels of a drawing that can be read: none when it could not be made (a surface in an error
// state) or is not a picture of its own.
inline const unsigned char* readable_pixels(cairo_surface_t* drawing) {
    if (!drawing || cairo_surface_status(drawing) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(drawing) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(drawing) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    cairo_surface_flush(drawing);
    return cairo_image_surface_get_data(drawing);
}

// Whether the drawing reaches its far corner: its bottom right pixel is not transparent. A drawing
// that could not be made reaches nowhere.
inline bool drawn_across(cairo_surface_t* drawing) {
    const unsigned char* data = readable_pixels(drawing);
    if (!data) return false;
    int width = cairo_image_surface_get_width(drawing);
    int height = cairo_image_surface_get_height(drawing);
    if (width <= 0 || height <= 0) return false;
    return drawn_at(data, cairo_image_surface_get_stride(drawing), width - 1, height - 1);
}

// Whether the drawing (in physical pixels) shows anything within `area`: a pixel there that is
// not wholly transparent. What of `area` lies off the drawing shows nothing.
inline bool shows_something(cairo_surface_t* drawing, const std::vector<Rect>& area) {
    const unsigned char* data = readable_pixels(drawing);
    if (!data) return false;
    const int width = cairo_image_surface_get_width(drawing);
    const int height = cairo_image_surface_get_height(drawing);
    const int stride = cairo_image_surface_get_stride(drawing);
    auto span = [](int start, int length, int limit) {
        const int from = std::clamp(start, 0, limit);
        const auto to = std::clamp<long long>(static_cast<long long>(start) + length, from, limit);
        return std::pair{from, static_cast<int>(to)};
    };
    for (const Rect& part : area) {
        const auto [left, right] = span(part.x, part.width, width);
        const auto [top, bottom] = span(part.y, part.height, height);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (drawn_at(data, stride, x, y)) return true;
    }
    return false;
}

// Copies `drawing` onto `target` (a surface of the same pixel size that counts in pixels) pixel
// for pixel, whatever display scale the drawing was made at.
inline void copy_pixels(cairo_surface_t* target, cairo_surface_t* drawing) {
    double scale_x = 1, scale_y = 1;
    cairo_surface_get_device_scale(drawing, &scale_x, &scale_y);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, scale_x, scale_y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, drawing, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

} // namespace shell::gtk
