// Connections of our own to the X server, one per job that needs one, so that no job waits
// for another's round trips and none touches the toolkit's connection.
#pragma once

#include <X11/Xlib.h>

#include <mutex>
#include <optional>
#include <string>

namespace shell::x11 {

// Opens a connection whose errors are ignored (a window may vanish between two of our
// requests); nothing without an X server.
Display* open_own_display();
void close_own_display(Display* display);

// A connection opened on first use and kept; hold `lock` while using it.
class OwnDisplay {
  public:
    std::mutex lock;
    // Nothing when there is no X server.
    Display* get();

  private:
    bool tried_ = false;
    Display* display_ = nullptr;
};

// One window property as the server sent it; `type` is None when it is not set.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0; // items of `format` bits
    unsigned char* data = nullptr;

    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    ~Property();
};

// Reads up to `longs` 32-bit units of the property, of `type` or AnyPropertyType.
void read_property(Display* display, Window window, Atom property, Atom type, long longs,
                   Property& out);

// A 32-bit property holding one value of `type`, such as _NET_WM_PID or _NET_ACTIVE_WINDOW.
std::optional<unsigned long> single_value(Display* display, Window window, Atom property,
                                          Atom type);

} // namespace shell::x11
