// A window's drawing as a picture of its pixels: whether it reaches across the window, and how it
// is copied onto a surface that counts in pixels. A drawing made at a display scale carries that
// scale, and would otherwise be read or copied at its logical size.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>

namespace shell::gtk {

// Whether the drawing reaches its far corner: its bottom right pixel is not transparent. A drawing
// that could not be made (a surface in an error state) reaches nowhere.
inline bool drawn_across(cairo_surface_t* drawing) {
    if (!drawing || cairo_surface_status(drawing) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(drawing) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(drawing) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(drawing);
    const unsigned char* data = cairo_image_surface_get_data(drawing);
    int width = cairo_image_surface_get_width(drawing);
    int height = cairo_image_surface_get_height(drawing);
    if (!data || width <= 0 || height <= 0) return false;
    const unsigned char* row =
        data + static_cast<std::size_t>(height - 1) *
                   static_cast<std::size_t>(cairo_image_surface_get_stride(drawing));
    std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[width - 1];
    return (pixel >> 24) != 0;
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
