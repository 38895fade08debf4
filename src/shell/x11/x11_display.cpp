#include "shell/x11/x11_display.h"

#include <set>

namespace shell::x11 {

namespace {

// Xlib's error handler is process-wide and its default ends the process. Errors on our own
// connections are ignored; the rest go on to whoever handled them before (the toolkit).
std::mutex own_displays_lock;
std::set<Display*> own_displays;
bool handler_installed = false;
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
    // Once: installed again, it would find itself as the handler before it, and pass errors on to
    // itself for ever.
    if (!handler_installed) previous_handler = XSetErrorHandler(on_x_error);
    handler_installed = true;
    own_displays.insert(display);
    return display;
}

Display* OwnDisplay::get() {
    if (!tried_) {
        tried_ = true;
        display_ = open_own_display();
    }
    return display_;
}

Property::~Property() {
    if (data) XFree(data);
}

void read_property(Display* display, Window window, Atom property, Atom type, long longs,
                   Property& out) {
    unsigned long after = 0;
    if (XGetWindowProperty(display, window, property, 0, longs, False, type, &out.type, &out.format,
                           &out.count, &after, &out.data) != Success)
        out.type = None;
}

std::optional<unsigned long> single_value(Display* display, Window window, Atom property,
                                          Atom type) {
    Property value;
    read_property(display, window, property, type, 1, value);
    if (value.type != type || value.format != 32 || value.count != 1 || !value.data)
        return std::nullopt;
    return *reinterpret_cast<unsigned long*>(value.data); // Xlib hands 32-bit items as longs
}

} // namespace shell::x11
