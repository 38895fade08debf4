#include "shell/platform.h"

#include "shell/atspi/atspi_accessibility.h"
#include "shell/x11/x11_desktop.h"
#include "shell/x11/x11_input.h"

namespace shell {

Platform make_platform() {
    Platform platform;
    platform.tray = make_tray();
    platform.input = x11::make_input_source(); // before any display opens: Xlib for threads
    platform.desktop = x11::make_desktop();
    platform.accessibility = atspi::make_accessibility();
    return platform;
}

} // namespace shell
