// Every desktop service the host uses besides the shell, built in one place.
#pragma once

#include "shell/accessibility.h"
#include "shell/desktop.h"
#include "shell/input.h"
#include "shell/tray.h"

#include <memory>

namespace shell {

struct Platform {
    std::unique_ptr<Tray> tray;
    std::unique_ptr<InputSource> input;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Accessibility> accessibility;
};

// Call before the shell starts: the X11 services make Xlib safe for threads first.
Platform make_platform();

} // namespace shell
