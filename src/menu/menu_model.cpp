/*
 * Builds the panel's menu as a tree of MenuEntry values from host state and turns it into the
 * page's JSON. menu_model reads the cat page's last state (its "settings" object and timer fields)
 * and the Prefs, then emits the top-level entries in a fixed order. Each entry carries the
 * MenuAction that panel_command runs later. Settings are read through member, so a missing key or
 * a wrong type yields null, 0, false or a fallback instead of failing. build_menu_model wraps the
 * build in host_lock, and menu_to_json drops the actions and keeps only what the page draws.
 */
#include "menu/menu_model.h"

#include "core/page_calls.h"
#include "core/prefs.h"
#include "menu/timer_view.h"

#include <array>

using nlohmann::json;
using namespace menu_action;

namespace {

constexpr const char* dot = " \u00b7 ";
constexpr const char* ellipsis = "\u2026";
constexpr int64_t default_goal = 4;

// Returns a reference to one static null value when `object` is not an object or lacks `key`, so
// lookups can be chained without checks; the result lives as long as `object` or the static.
const json& member(const json& object, const char* key) {
    static const json missing;
    if (!object.is_object()) return missing;
    auto it = object.find(key);
    return it == object.end() ? missing : *it;
}

// A JSON integer in the signed 64-bit range; anything else reads as 0.
int64_t integer_setting(const json& settings, const char* key) {
    // The value starts at 0 and is returned only when read_int64 reports success.
    int64_t value = 0;
    return read_int64(member(settings, key), value) ? value : 0;
}

// Only a JSON true counts: the string "true", 1 or a missing key all read as false.
bool bool_setting(const json& settings, const char* key) {
    return member(settings, key) == json(true);
}

std::string text_setting(const json& settings, const char* key, const std::string& fallback) {
    const json& value = member(settings, key);
    return value.is_string() ? value.get<std::string>() : fallback;
}

// A separator has an empty label and no action; menu_to_json writes it as {"sep":true} and drops
// its other fields.
MenuEntry separator() {
    MenuEntry entry = menu_entry("", false, std::nullopt);
    entry.sep = true;
    return entry;
}

MenuEntry switch_entry(std::string label, bool on, MenuAction action) {
    MenuEntry entry = menu_entry(std::move(label), on, std::move(action));
    entry.toggle = true;
    return entry;
}

// selected_action refuses entries with en false, so a press on this entry does nothing even when
// it has an action.
MenuEntry disabled(MenuEntry entry) {
    entry.en = false;
    return entry;
}

MenuEntry js_entry(std::string label, bool on, PageCall call) {
    return menu_entry(std::move(label), on, Js{std::move(call)});
}

// The action holds the opposite of the current value: with "sound" true, the switch sends
// set("sound", false). The model is rebuilt for each press, so this matches the state at that
// moment.
MenuEntry settings_switch(const json& settings, std::string label, const char* key) {
    bool on = bool_setting(settings, key);
    return switch_entry(std::move(label), on, Js{cat_calls::set(key, !on)});
}

// `id` is what the page receives and `label` is what the menu shows; an empty id stands for
// "None".
struct Accessory {
    const char* id;
    const char* label;
};
using Slot = std::array<Accessory, 9>;

constexpr Slot headwear = {{{"", "None"},
                            {"beret", "Berry beret"},
                            {"flower", "Daisy clip"},
                            {"crown", "Honey crown"},
                            {"tophat", "Tiny top hat"},
                            {"beanie", "Cable-knit beanie"},
                            {"bucket", "Bucket hat"},
                            {"chef", "Chef hat"},
                            {"sunhat", "Straw sunhat"}}};
constexpr Slot eyewear = {{{"", "None"},
                           {"glasses", "Round glasses"},
                           {"square", "Tortoiseshell frames"},
                           {"shades", "Ink sunglasses"},
                           {"catseye", "Cherry cat-eyes"},
                           {"hexframes", "Lilac hex frames"},
                           {"monocle", "Brass monocle"},
                           {"goggles", "Aviator goggles"},
                           {"eyepatch", "Pirate eyepatch"}}};
constexpr Slot neckwear = {{{"", "None"},
                            {"bow", "Rose bow"},
                            {"bandana", "Denim bandana"},
                            {"scarf", "Striped scarf"},
                            {"bell", "Bell collar"},
                            {"tie", "Pinstripe tie"},
                            {"pearls", "Pearl necklace"},
                            {"moon", "Crescent pendant"},
                            {"sailor", "Sailor collar"}}};

MenuEntry accessory_submenu(const json& settings, const std::string& title, const char* slot,
                            const Slot& items) {
    // The fallback is "", so "None" is ticked when the slot is missing or is not a string.
    std::string current = text_setting(settings, slot, "");
    std::vector<MenuEntry> children;
    for (const Accessory& item : items)
        children.push_back(
            js_entry(item.label, current == item.id, cat_calls::accessory(slot, item.id)));
    return menu_submenu(title, std::move(children));
}

MenuEntry coat_submenu(const json& settings,
                       const std::vector<std::pair<std::string, std::string>>& coats) {
    // With no "coat" setting, "black" is treated as current; if host.coats lacks the current id,
    // no child is ticked, and an empty host.coats gives an empty submenu.
    std::string current = text_setting(settings, "coat", "black");
    std::vector<MenuEntry> children;
    for (const auto& [id, name] : coats)
        children.push_back(js_entry(name, id == current, cat_calls::coat(id)));
    return menu_submenu("Coat", std::move(children));
}

// A goal outside the fixed choices, such as 7, ticks no child but still appears in the title.
MenuEntry goal_submenu(int64_t goal) {
    std::vector<MenuEntry> children;
    for (int64_t n : {2, 3, 4, 5, 6, 8, 10, 12})
        children.push_back(menu_entry(std::to_string(n) + " sessions", n == goal, SetGoal{n}));
    return menu_submenu("Daily goal: " + std::to_string(goal) + " sessions", std::move(children));
}

MenuEntry keyboard_submenu(const std::optional<std::string>& keyboard) {
    std::vector<MenuEntry> children;
    // "Off" is ticked exactly when no keyboard preference is stored.
    children.push_back(menu_entry("Off", !keyboard, SetKeyboardSound{}));
    for (const auto& [label, id] : std::array<std::pair<const char*, const char*>, 4>{
             {{"Classic", "classic"}, {"Deep", "deep"}, {"Crisp", "crisp"}, {"Soft", "soft"}}})
        children.push_back(
            menu_entry(label, keyboard_preset(keyboard) == id, SetKeyboardSound{std::string(id)}));
    // A stored value for which keyboard_preset gives nothing appears as its own ticked, disabled
    // row, so it shows as current but cannot be pressed.
    if (keyboard && !keyboard_preset(keyboard))
        children.push_back(disabled(menu_entry(*keyboard, true, std::nullopt)));
    children.push_back(
        menu_entry(std::string("Choose Audio File") + ellipsis, false, ChooseKeyboardFile{}));
    return menu_submenu("Keyboard Sound", std::move(children));
}

MenuEntry guard_submenu(const Prefs& prefs) {
    // swat_on is compared with false, so a missing value counts as on; a missing style counts as
    // "warn".
    bool guard_on = prefs.swat_on != false;
    std::string style = prefs.swat_style.value_or("warn");
    std::vector<MenuEntry> children;
    children.push_back(switch_entry("Swat distracting tabs during focus", guard_on, ToggleGuard{}));
    children.push_back(separator());
    for (const auto& [label, id] : std::array<std::pair<const char*, const char*>, 3>{
             {{"Warn first, then close the tab", "warn"},
              {"Strict: close right away", "strict"},
              {"Gentle: warn only, close nothing", "gentle"}}}) {
        MenuEntry entry = menu_entry(label, style == id, SetGuardStyle{id});
        // When the guard is off, the style rows stay ticked as before but cannot be pressed.
        entry.en = guard_on;
        children.push_back(std::move(entry));
    }
    children.push_back(separator());
    children.push_back(
        menu_entry(std::string("Edit distracting sites") + ellipsis, false, EditSites{}));
    return menu_submenu("Doom-scroll guard", std::move(children));
}

// Installing gives a disabled row; an available release gives the install entry; any other status
// offers a new check.
MenuEntry update_entry(const UpdateStatus& status) {
    if (std::holds_alternative<UpdateInstalling>(status))
        return disabled(menu_entry(std::string("Updating") + ellipsis, false, std::nullopt));
    if (const auto* available = std::get_if<UpdateAvailable>(&status))
        return menu_entry("Update to Quillory " + available->release.version + ellipsis, false,
                          InstallUpdate{});
    return menu_entry(std::string("Check for Updates") + ellipsis, false, CheckForUpdates{});
}

} // namespace

// The defaults leave en true and toggle and sep false, so each entry is enabled and plain unless a
// helper changes it.
MenuEntry menu_entry(std::string label, bool on, std::optional<MenuAction> action) {
    MenuEntry entry;
    entry.label = std::move(label);
    entry.on = on;
    entry.action = std::move(action);
    return entry;
}

MenuEntry menu_submenu(std::string label, std::vector<MenuEntry> children) {
    MenuEntry entry = menu_entry(std::move(label), false, std::nullopt);
    entry.children = std::move(children);
    return entry;
}

// Example: with settings {"focus":25}, the title is "Focus: 25 min" and the "25 minutes" child is
// ticked; a missing key shows 0 and ticks nothing.
MenuEntry add_minutes_submenu(const json& settings, const std::string& title,
                              const std::string& key, const std::vector<int64_t>& minutes) {
    int64_t current = integer_setting(settings, key.c_str());
    std::vector<MenuEntry> children;
    for (int64_t n : minutes)
        children.push_back(
            js_entry(std::to_string(n) + " minutes", n == current, cat_calls::set(key, n)));
    return menu_submenu(title + ": " + std::to_string(current) + " min", std::move(children));
}

// "every" is read again for each child; each child sends set("every", n).
void long_break_every_entries(const json& settings, int64_t n, std::vector<MenuEntry>& children) {
    children.push_back(js_entry(std::to_string(n) + " sessions",
                                n == integer_setting(settings, "every"),
                                cat_calls::set("every", n)));
}

std::vector<MenuEntry> menu_model(const HostState& host, bool open_at_login) {
    const json& state = host.last_state;
    // member tolerates a last_state that is not an object, and then every setting reads as its
    // default.
    const json& settings = member(state, "settings");
    const Prefs& prefs = host.prefs;

    // The timer view points into `state`, which the caller's lock keeps unchanged for the whole
    // build; the time is copied into a string, with a dash when it is absent.
    TimerView timer = timer_view(state);
    std::string time(timer.time.value_or("\u2013"));

    std::vector<MenuEntry> entries;
    // Paths from the page are indices into a model rebuilt at press time, so adding, removing or
    // reordering entries here changes what an old path selects and must match
    // menu_top_level_count.
    entries.reserve(menu_top_level_count);
    // The status row joins the mode label and the time with the dot separator; "paused" is added
    // only when the timer is neither running nor fresh.
    MenuEntry status =
        disabled(menu_entry(timer.mode_label + dot + time +
                                (!timer.running && !timer.fresh ? std::string(dot) + "paused" : ""),
                            false, std::nullopt));
    entries.push_back(std::move(status));
    // "Pause" when running, "Start" when fresh, "Resume" otherwise.
    entries.push_back(menu_entry(timer.running ? "Pause"
                                 : timer.fresh ? "Start"
                                               : "Resume",
                                 false, Js{cat_calls::toggle()}));
    entries.push_back(menu_entry("Reset", false, Js{cat_calls::reset()}));
    // Any mode other than "focus" offers a skip to focus.
    entries.push_back(menu_entry(timer.mode == "focus" ? "Skip to break" : "Skip to focus", false,
                                 Js{cat_calls::skip()}));
    std::vector<MenuEntry> modes;
    for (const char* id : {"focus", "short", "long"})
        modes.push_back(js_entry(mode_label(id), timer.mode == id, cat_calls::mode(id)));
    entries.push_back(menu_submenu("Switch to", std::move(modes)));
    entries.push_back(separator());
    entries.push_back(switch_entry("Show cat on desktop", !prefs.cat_hidden, ToggleCat{}));
    entries.push_back(menu_entry("Move cat to bottom-right corner", false, MoveCatToCorner{}));
    entries.push_back(coat_submenu(settings, host.coats));
    entries.push_back(accessory_submenu(settings, "Headwear", "headwear", headwear));
    entries.push_back(accessory_submenu(settings, "Eyewear", "eyewear", eyewear));
    entries.push_back(accessory_submenu(settings, "Neckwear", "neckwear", neckwear));
    entries.push_back(
        menu_entry("Remove all accessories", false, Js{cat_calls::clear_accessories()}));
    entries.push_back(separator());
    entries.push_back(
        add_minutes_submenu(settings, "Focus", "focus", {15, 20, 25, 30, 45, 50, 60, 90}));
    entries.push_back(add_minutes_submenu(settings, "Short break", "short", {3, 5, 10, 15}));
    entries.push_back(add_minutes_submenu(settings, "Long break", "long", {10, 15, 20, 30}));
    entries.push_back(goal_submenu(prefs.goal.value_or(default_goal)));
    std::vector<MenuEntry> every;
    // The choices run from 2 to 6 sessions.
    for (int64_t n = 2; n <= 6; ++n)
        long_break_every_entries(settings, n, every);
    entries.push_back(menu_submenu(
        "Long break every: " + std::to_string(integer_setting(settings, "every")) + " sessions",
        std::move(every)));
    entries.push_back(
        settings_switch(settings, "Cat lies across the screen on breaks", "takeover"));
    entries.push_back(settings_switch(settings, "Sounds", "sound"));
    entries.push_back(keyboard_submenu(prefs.keyboard));
    entries.push_back(settings_switch(settings, "Start next focus on its own", "auto"));
    entries.push_back(settings_switch(settings, "Show the key the cat presses", "keypop"));
    entries.push_back(guard_submenu(prefs));
    entries.push_back(switch_entry("Open at login", open_at_login, ToggleOpenAtLogin{}));
    entries.push_back(separator());
    entries.push_back(update_entry(host.update_status));
    entries.push_back(menu_entry("Quit Quillory", false, Quit{}));
    return entries;
}

std::vector<MenuEntry> build_menu_model(App& app) {
    // A file read: before the lock, which the main thread's handlers take.
    bool open_at_login = app.hooks.autostart_enabled && app.hooks.autostart_enabled();
    std::lock_guard lock(app.shared->host_lock);
    return menu_model(app.shared->host, open_at_login);
}

// Recurses into children; actions are never written, so the page only sends back index paths.
json menu_to_json(const std::vector<MenuEntry>& entries) {
    json list = json::array();
    for (const MenuEntry& entry : entries) {
        if (entry.sep) {
            list.push_back({{"sep", true}});
            continue;
        }
        json object = {
            {"t", entry.label}, {"on", entry.on}, {"en", entry.en}, {"toggle", entry.toggle}};
        // "Coat" is matched by its label, so renaming coat_submenu's title loses the forced "sub"
        // for an empty coat list.
        if (!entry.children.empty() || entry.label == "Coat")
            object["sub"] = menu_to_json(entry.children);
        list.push_back(std::move(object));
    }
    return list;
}
