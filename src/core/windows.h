// The one window builder, the look of each window, and the cat window's start script.
#pragma once

#include "core/app.h"
#include "shell/shell.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

// Window labels.
inline constexpr const char* cat_label = "cat";
inline constexpr const char* onboarding_label = "onboarding";
inline constexpr const char* panel_label = "panel";
inline constexpr const char* sites_label = "sites";
inline constexpr const char* walk_label = "walk";

// The cat window's size at its desk, in logical pixels: any other size is a stretch, on its way
// or back.
inline constexpr int cat_width = 240;
inline constexpr int cat_height = 236;

// A window on `page` with the program's title and `init_script` run first in its top-level page.
// The caller sets its size and look (below) and builds it.
shell::WindowSpec window_spec(const std::string& label, const std::string& page,
                              const std::string& init_script);

// The window builder: makes the window `look` describes. Returns the error text on failure;
// the caller decides what a failure means.
[[nodiscard]] std::optional<std::string> build_window(App& app, const shell::WindowSpec& look);

// The desktop cat: at its desk size, hidden until placed, transparent, undecorated, above, no
// taskbar.
shell::WindowSpec cat_window(const std::string& init_script);

// The tour, the panel and the sites editor: framed, centred, fixed size.
shell::WindowSpec framed_window(const std::string& label, const std::string& page, int width,
                                int height);

// What the cat page runs first: the desktop switch and the page store, the bridge, the keyboard
// player, then, once the page has loaded, the built-in set of clicks `keyboard` names. The user's
// own sample is not part of it: the host hands that over by a call of its own.
std::string cat_init_script(const std::map<std::string, nlohmann::json>& store,
                            const std::optional<std::string>& keyboard,
                            const std::string& keyboard_player);

// Destroys the window without a close request; nothing when it does not exist.
void close_window(App& app, const std::string& label);
