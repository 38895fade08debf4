#include "shell/x11/x11_display.h"

#include <X11/Xatom.h>

#include <mutex>
#include <set>

namespace shell::x11 {

namespace {

// Xlib's error handler is process-wide and its default ends the process. Errors on our own
// connections are ignored; the rest go on to whoever handled them before (the toolkit).
std::mutex own_displays_lock;
std::set<Display*> own_displays;
XErrorHandler previous_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
    {
        std::lock_guard lock(own_displays_lock);
        if (own_displays.count(display)) return 0;
    }
    return previous_handler ? previous_handler(display, error) : 0;
}

} // namespace

void close_own_display(Display* display) {
    {
        std::lock_guard lock(own_displays_lock);
        own_displays.erase(display);
    }
    XCloseDisplay(display);
}

Display* open_own_display() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    std::lock_guard lock(own_displays_lock);
    if (own_displays.empty()) previous_handler = XSetErrorHandler(on_x_error);
    own_displays.insert(display);
    return display;
}

std::optional<long> cardinal_property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type,
                                    &format, &count, &after, &data);
    std::optional<long> value;
    if (status == Success && data && type == XA_CARDINAL && format == 32 && count == 1)
        value = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return value;
}

} // namespace shell::x11
