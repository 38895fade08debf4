#include "menu/panel.h"

// The panel window comes with the settings panel; its callers are wired already.
void open_panel(App&) {}
