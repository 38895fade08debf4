// The settings-and-stats panel window: opening it and keeping its page current.
#pragma once

#include "core/app.h"
#include "menu/menu_model.h"

#include <nlohmann/json.hpp>

#include <optional>

#include <string>

// Opens the panel, or brings it forward when it is open.
void open_panel(App& app);

// While the panel window exists: renders it now and then once a second, on the main loop.
void panel_refresh_loop(App& app);

// Renders the panel 150 ms from now, so the page shows what a press changed.
void refresh_panel_later(App& app);

// Pushes the menu model and the focus history into the panel page; nothing without the window.
// The history is the stored "wt-history" text read as JSON and written again, or {} when it is
// missing or not JSON.
void render_panel(App& app);
