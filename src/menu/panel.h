// The settings-and-stats panel window.
#pragma once

#include "main/app.h"

// Opens the panel, or brings it forward when it is open.
void open_panel(App& app);
