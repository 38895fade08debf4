// Other programs' windows on X11: the window manager's active window and its properties,
// iconifying, and XTEST key presses.
#pragma once

#include "shell/desktop.h"

#include <memory>

namespace shell::x11 {

// Opens its connection on first use; without an X server every call fails.
std::unique_ptr<Desktop> make_desktop();

} // namespace shell::x11
