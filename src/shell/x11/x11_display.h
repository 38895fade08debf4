// Connections of our own to the X server, one per job that needs one, so that no job waits
// for another's round trips and none touches the toolkit's connection.
#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace shell::x11 {

// Opens a connection whose errors are ignored (a window may vanish between two of our
// requests); nothing without an X server.
Display* open_own_display();
void close_own_display(Display* display);

// A 32-bit CARDINAL property holding one value, such as _NET_WM_PID.
std::optional<long> cardinal_property(Display* display, Window window, Atom property);

} // namespace shell::x11
