// Watches the X server for a window's first paint, from outside the program that owns it: finds
// the viewable window with the given title, then reads its pixels every few milliseconds until
// enough of them are painted, and prints the milliseconds since the given start instant.
//
//   paint_watch TITLE START_NS [--share PERCENT] [--timeout S] [--dump DIR] [--count S]
//               [--width PIXELS]
//
// START_NS is a CLOCK_MONOTONIC instant in nanoseconds (node's process.hrtime.bigint()). A pixel
// counts as painted when it is neither black (nothing drawn, or a transparent window) nor the
// toolkit's empty window grey nor the empty desktop's grey; the first paint is the first frame
// with at least PERCENT (5) of its pixels painted. --dump keeps every distinct frame as a PPM.
// Prints "window MS" when the window is found and "paint MS" at the first paint. With --count,
// it instead counts for S seconds how often the window's pixels change, and prints "frames N".
// With --damage it counts the same from the X server's reports of what the program drew into the
// window, without reading any pixel (so it can watch while the CPU is measured): for S seconds the
// pictures (the drawings that come within a few milliseconds of each other count as one), and the
// pixels they covered in all; it prints "frames N" and "pixels P".
// --width picks, among windows of that title, the one that is that wide.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    std::string title;
    long long start_ns = 0;
    double share = 5.0;
    double timeout_s = 60.0;
    std::string dump;
    double count_s = 0;  // 0: wait for the first paint
    double damage_s = 0; // counts pictures from damage reports for this long instead
    int width = 0;       // 0: any width
};

long long now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The window may vanish or be unmapped between a lookup and a read: such errors are expected.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

std::string name_of(Display* display, Window window) {
    Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, net_wm_name, 0, 256, False, utf8, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return name;
    }
    char* legacy = nullptr;
    if (XFetchName(display, window, &legacy) && legacy) {
        name = legacy;
        XFree(legacy);
    }
    return name;
}

Window find_viewable(Display* display, Window parent, const std::string& title, int width) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (name_of(display, children[i]) == title && (!width || attributes.width == width))
            found = children[i];
        else
            found = find_viewable(display, children[i], title, width);
    }
    if (children) XFree(children);
    return found;
}

bool is_painted(unsigned long pixel) {
    unsigned long rgb = pixel & 0xffffff;
    // What a window shows before its page draws: GTK's own window background, or, for a window
    // not yet drawn at all, the empty desktop's grey behind it.
    constexpr unsigned long empty_window_grey = 0xf6f5f4;
    constexpr unsigned long empty_desktop_grey = 0x808080;
    return rgb != 0 && rgb != empty_window_grey && rgb != empty_desktop_grey;
}

void dump_frame(const Options& options, XImage* image, long long at_ms, int index) {
    char path[512];
    std::snprintf(path, sizeof path, "%s/frame-%03d-%05lldms.ppm", options.dump.c_str(), index,
                  at_ms);
    FILE* file = std::fopen(path, "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                    static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, file);
        }
    std::fclose(file);
}

std::optional<Options> parse(int argc, char** argv) {
    if (argc < 3) return std::nullopt;
    Options options;
    options.title = argv[1];
    options.start_ns = std::atoll(argv[2]);
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--share")
            options.share = std::atof(argv[i + 1]);
        else if (flag == "--timeout")
            options.timeout_s = std::atof(argv[i + 1]);
        else if (flag == "--dump")
            options.dump = argv[i + 1];
        else if (flag == "--count")
            options.count_s = std::atof(argv[i + 1]);
        else if (flag == "--damage")
            options.damage_s = std::atof(argv[i + 1]);
        else if (flag == "--width")
            options.width = std::atoi(argv[i + 1]);
        else
            return std::nullopt;
    }
    if ((argc - 3) % 2) return std::nullopt;
    return options;
}

double since_start_ms(const Options& options) {
    return (now_ns() - options.start_ns) / 1e6;
}

// Drawings into the window less than this apart belong to one picture.
constexpr long long same_picture_ns = 4000000;

int count_damage(Display* display, Window window, double seconds) {
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "paint_watch: the X server reports no damage\n");
        return 2;
    }
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    const long long until = now_ns() + static_cast<long long>(seconds * 1e9);
    long long last = 0;
    long frames = 0, pixels = 0;
    pollfd watch{ConnectionNumber(display), POLLIN, 0};
    for (long long now = now_ns(); now < until; now = now_ns()) {
        if (!XPending(display)) {
            poll(&watch, 1, static_cast<int>((until - now) / 1000000) + 1);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != event_base + XDamageNotify) continue;
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        pixels += static_cast<long>(damage.area.width) * damage.area.height;
        if (now - last > same_picture_ns) ++frames;
        last = now;
    }
    std::printf("frames %ld\npixels %ld\n", frames, pixels);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: paint_watch TITLE START_NS [--share PERCENT] [--timeout S] "
                             "[--dump DIR] [--count S | --damage S] [--width PIXELS]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paint_watch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    const long long deadline = now_ns() + static_cast<long long>(options->timeout_s * 1e9);
    const auto pause = std::chrono::milliseconds(2);

    Window window = 0;
    while (!(window = find_viewable(display, DefaultRootWindow(display), options->title,
                                    options->width))) {
        if (now_ns() > deadline) return 1;
        std::this_thread::sleep_for(pause);
    }
    std::printf("window %.1f\n", since_start_ms(*options));
    std::fflush(stdout);
    if (options->damage_s > 0) return count_damage(display, window, options->damage_s);

    const long long count_until = now_ns() + static_cast<long long>(options->count_s * 1e9);
    std::vector<unsigned long> last;
    int frames = 0;
    int changes = -1; // the first capture is no change
    while (now_ns() < deadline) {
        if (options->count_s > 0 && now_ns() >= count_until) {
            std::printf("frames %d\n", std::max(changes, 0));
            return 0;
        }
        XWindowAttributes attributes{};
        XImage* image = nullptr;
        if (XGetWindowAttributes(display, window, &attributes))
            image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes,
                              ZPixmap);
        if (!image) {
            std::this_thread::sleep_for(pause);
            continue;
        }
        double at = since_start_ms(*options);
        long painted = 0;
        std::vector<unsigned long> pixels;
        pixels.reserve(static_cast<size_t>(image->width) * image->height);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                unsigned long p = XGetPixel(image, x, y);
                pixels.push_back(p);
                painted += is_painted(p);
            }
        if (pixels != last) {
            ++changes;
            if (!options->dump.empty())
                dump_frame(*options, image, static_cast<long long>(at), frames++);
        }
        last = std::move(pixels);
        long total = static_cast<long>(image->width) * image->height;
        XDestroyImage(image);
        if (options->count_s <= 0 && painted * 100.0 >= options->share * total) {
            std::printf("paint %.1f\n", at);
            return 0;
        }
        std::this_thread::sleep_for(pause);
    }
    return 1;
}
