/*
 * Decodes PNG bytes with GdkPixbuf into an Icon of tightly packed 8-bit RGBA rows. It returns
 * nullopt when the loader cannot be made or the data does not decode.
 */
#include "shell/runner.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace shell {

std::optional<Icon> decode_png(const unsigned char* data, std::size_t size) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return std::nullopt;
    bool loaded = gdk_pixbuf_loader_write(loader, data, size, nullptr) &&
                  gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = loaded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<Icon> icon;
    if (pixbuf) {
        // Adds an alpha channel when the image has none, so every pixel takes four bytes.
        GdkPixbuf* rgba = gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0);
        Icon result{gdk_pixbuf_get_width(rgba), gdk_pixbuf_get_height(rgba), {}};
        const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
        int stride = gdk_pixbuf_get_rowstride(rgba);
        // Copies width times 4 bytes per row, which drops the padding the rowstride may add.
        for (int row = 0; row < result.height; ++row)
            result.rgba.insert(result.rgba.end(), pixels + row * stride,
                               pixels + row * stride + result.width * 4);
        g_object_unref(rgba);
        icon = std::move(result);
    }
    // When loading failed, the loader is closed here with its error ignored, before it is
    // released.
    if (!loaded) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return icon;
}

} // namespace shell
