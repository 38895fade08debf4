// The panel's menu model: every setting and action the panel offers, as one tree built afresh
// from the current state for each drawing and each press, and its JSON form for the page.
#pragma once

#include "core/app.h"
#include "core/page_calls.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace menu_action {
struct Js {
    PageCall call; // into the cat page
    bool operator==(const Js&) const = default;
};
struct ToggleCat {
    bool operator==(const ToggleCat&) const = default;
};
struct MoveCatToCorner {
    bool operator==(const MoveCatToCorner&) const = default;
};
struct SetGoal {
    int64_t sessions;
    bool operator==(const SetGoal&) const = default;
};
struct ToggleGuard {
    bool operator==(const ToggleGuard&) const = default;
};
struct SetGuardStyle {
    std::string style; // "warn", "strict" or "gentle"
    bool operator==(const SetGuardStyle&) const = default;
};
struct EditSites {
    bool operator==(const EditSites&) const = default;
};
struct SetKeyboardSound {
    std::optional<std::string> preset; // "classic", "deep", "crisp", "soft"; none for off
    bool operator==(const SetKeyboardSound&) const = default;
};
struct ChooseKeyboardFile {
    bool operator==(const ChooseKeyboardFile&) const = default;
};
struct ToggleOpenAtLogin {
    bool operator==(const ToggleOpenAtLogin&) const = default;
};
struct CheckForUpdates {
    bool operator==(const CheckForUpdates&) const = default;
};
struct InstallUpdate {
    bool operator==(const InstallUpdate&) const = default;
};
struct Quit {
    bool operator==(const Quit&) const = default;
};
} // namespace menu_action

using MenuAction =
    std::variant<menu_action::Js, menu_action::ToggleCat, menu_action::MoveCatToCorner,
                 menu_action::SetGoal, menu_action::ToggleGuard, menu_action::SetGuardStyle,
                 menu_action::EditSites, menu_action::SetKeyboardSound,
                 menu_action::ChooseKeyboardFile, menu_action::ToggleOpenAtLogin,
                 menu_action::CheckForUpdates, menu_action::InstallUpdate, menu_action::Quit>;

struct MenuEntry {
    std::string label; // empty for a separator
    std::vector<MenuEntry> children;
    std::optional<MenuAction> action;
    bool on = false;     // ticked, or a switch switched on
    bool en = true;      // a disabled entry cannot be run
    bool toggle = false; // drawn as a switch
    bool sep = false;
};

MenuEntry menu_entry(std::string label, bool on, std::optional<MenuAction> action);
MenuEntry menu_submenu(std::string label, std::vector<MenuEntry> children);

// The model's 29 top-level entries, always in the same order, so top-level indices are stable.
inline constexpr std::size_t menu_top_level_count = 29;

// The model for the state in `host` (read under the main lock by the caller) and the start-at-login
// switch.
std::vector<MenuEntry> menu_model(const HostState& host, bool open_at_login);

// Reads start at login, then builds the model in one hold of the main lock.
std::vector<MenuEntry> build_menu_model(App& app);

// The page's form: separators as {"sep":true}, other entries as {"en","on","t","toggle"} with
// "sub" for children (and always for "Coat"). Actions never leave the host.
nlohmann::json menu_to_json(const std::vector<MenuEntry>& entries);

// One length submenu: "<title>: v min" with a child "n minutes" per value.
MenuEntry add_minutes_submenu(const nlohmann::json& settings, const std::string& title,
                              const std::string& key, const std::vector<int64_t>& minutes);

// Appends the "Long break every" child for n sessions.
void long_break_every_entries(const nlohmann::json& settings, int64_t n,
                              std::vector<MenuEntry>& children);
