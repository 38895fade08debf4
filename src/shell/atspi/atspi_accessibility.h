// Accessibility on Linux: AT-SPI 2, spoken over a connection of our own to the accessibility
// bus. Not through libatspi: the toolkit's own accessibility bridge shares libatspi's one bus
// connection and would have its requests answered on our worker thread.
#pragma once

#include "shell/accessibility.h"

#include <memory>

namespace shell::atspi {

// Connects on first use; without an accessibility bus every query answers nothing.
std::unique_ptr<Accessibility> make_accessibility();

} // namespace shell::atspi
