// The tray icon: its fixed menu, its click, and the tooltip and item texts that follow the
// timer and the cat's visibility.
#pragma once

#include "core/app.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The ids of the two menu items whose texts change.
struct TrayItems {
    std::string go;
    std::string cat;
};

struct TrayTexts {
    std::string tooltip;
    std::string go;
    std::string cat;
    bool operator==(const TrayTexts&) const = default;
};

// The texts for the cat page's last `state` message (any JSON) and the cat's visibility.
TrayTexts tray_texts(const nlohmann::json& last_state, bool cat_hidden);

// Builds the tray icon "main" with its seven entries and registers `TrayItems`; returns the
// error text when the icon or the tray cannot be built.
std::optional<std::string> create_tray(App& app);

// The tray's handlers; main thread.
void handle_menu_event(App& app, const std::string& item_id);
void handle_tray_click(App& app, const shell::TrayEvent& event);

// Recomputes the tooltip and item texts and applies them when they changed. Call with no lock
// held, from any thread.
void refresh_tray(App& app);
