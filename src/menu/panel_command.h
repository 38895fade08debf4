// The panel page's one command: its readiness asks for a drawing, a press names a menu entry by
// its index path and runs that entry's action.
#pragma once

#include "core/app.h"
#include "core/release.h"
#include "menu/menu_model.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

using MenuPath = std::vector<std::uint64_t>;

// The path of a press: the elements of msg's "path" array that are whole numbers of zero or more
// written as such (no fraction, no exponent); others are dropped. Nothing when msg is not an
// object with an array "path".
std::optional<MenuPath> panel_path(const nlohmann::json& msg);

// The action of the enabled entry at `path`, copied out of the model; nothing for an empty path,
// one that leaves the tree, a disabled entry or one without action.
std::optional<MenuAction> selected_action(const std::vector<MenuEntry>& entries,
                                          const MenuPath& path);

// Rebuilds the model, walks `path` and runs what it selects.
void run_menu_action(App& app, const MenuPath& path);

void run_action(App& app, const MenuAction& action);

// An available release, claimed for installation: the status becomes installing in the same hold
// of the main lock that read it, so two quick presses never start two installations.
std::optional<Release> claim_release(App& app);

// The `panel` command's handler.
void panel_command(App& app, const nlohmann::json& msg);
