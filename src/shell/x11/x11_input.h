// Global input on X11: XInput2 raw events on the root window, read on a connection of their own.
#pragma once

#include "shell/input.h"

#include <memory>

namespace shell::x11 {

// Makes Xlib safe for threads, so call it before anything opens a display (before the toolkit
// starts). The source opens its connections on first use; without an X server it delivers
// nothing and answers no query.
std::unique_ptr<InputSource> make_input_source();

} // namespace shell::x11
