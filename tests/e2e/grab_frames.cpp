// Takes pictures of a window (or the whole screen) as fast as the X server gives them, for the
// tests that look for single wrong frames, which `import` is too slow to catch.
//
//   grab_frames WINDOW [X Y WIDTH HEIGHT]
//       WINDOW is an X window id or "root"; writes pictures of it (or of the given part of it) to
//       standard output until it is stopped or the window is gone: for each, one line
//       "MS WIDTH HEIGHT" (milliseconds since the start) and then WIDTH x HEIGHT pixels of three
//       bytes, red, green, blue
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

bool gone = false;

int on_error(Display*, XErrorEvent*) {
    gone = true; // the window is not (yet, or any more) there to be read
    return 0;
}

unsigned channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    unsigned long value = (pixel & mask) >> shift;
    unsigned long top = mask >> shift;
    return static_cast<unsigned>(value * 255 / top);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: grab_frames WINDOW|root [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    const bool part = argc == 6;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XSetErrorHandler(on_error);
    Window window = std::strcmp(argv[1], "root") == 0
                        ? DefaultRootWindow(display)
                        : static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const auto start = std::chrono::steady_clock::now();
    std::vector<unsigned char> rgb;
    int misses = 0;
    for (;;) {
        gone = false;
        XWindowAttributes attributes;
        XImage* image = nullptr;
        if (XGetWindowAttributes(display, window, &attributes) && !gone &&
            attributes.map_state == IsViewable) {
            int x = 0, y = 0, width = attributes.width, height = attributes.height;
            if (part) {
                x = std::atoi(argv[2]);
                y = std::atoi(argv[3]);
                width = std::atoi(argv[4]);
                height = std::atoi(argv[5]);
            }
            image = XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes,
                              ZPixmap);
        }
        XSync(display, False);
        if (!image || gone) {
            if (image) XDestroyImage(image);
            if (++misses > 2000) return 0; // long gone
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        misses = 0;
        const int width = image->width, height = image->height;
        rgb.resize(std::size_t(width) * height * 3);
        std::size_t at = 0;
        const bool common = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                            image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                            image->blue_mask == 0xff;
        for (int y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const unsigned char*>(image->data) + y * image->bytes_per_line;
            for (int x = 0; x < width; ++x) {
                if (common) { // blue, green, red, unused
                    rgb[at++] = row[x * 4 + 2];
                    rgb[at++] = row[x * 4 + 1];
                    rgb[at++] = row[x * 4];
                    continue;
                }
                unsigned long pixel = XGetPixel(image, x, y);
                rgb[at++] = static_cast<unsigned char>(channel(pixel, image->red_mask));
                rgb[at++] = static_cast<unsigned char>(channel(pixel, image->green_mask));
                rgb[at++] = static_cast<unsigned char>(channel(pixel, image->blue_mask));
            }
        }
        XDestroyImage(image);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
        std::printf("%lld %d %d\n", static_cast<long long>(ms), width, height);
        if (std::fwrite(rgb.data(), 1, rgb.size(), stdout) != rgb.size() || std::fflush(stdout))
            return 0; // the reader stopped
    }
}
