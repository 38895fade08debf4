// Framed windows of a fixed size (the tour, the panel, the sites editor) fit the work area of
// their monitor: on a small or scaled-up screen the page is drawn smaller, whole, rather than cut
// off by the screen's edge or a desktop panel.
#pragma once

#include "shell/gtk/gtk_shell.h"

namespace shell::gtk {

// Sizes the window before it is first shown, from the work area of the monitor under the pointer
// (where a centred window opens) less a guess at the window manager's frame.
void fit_before_showing(WindowRecord& record);

// Once the window is on screen and its real frame is known, fits it again where the guess was
// wrong and brings its frame back inside the work area.
void refit_when_mapped(WindowRecord& record);

} // namespace shell::gtk
