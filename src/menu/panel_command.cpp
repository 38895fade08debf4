/*
 * Handles the panel page's messages. A ready message triggers a render. Otherwise panel_path
 * extracts an index path, run_menu_action rebuilds the model from the current state,
 * selected_action walks the path, and run_action dispatches on the variant type, after which a
 * delayed redraw is scheduled. Preference changes go through change_prefs, which edits and saves
 * under host_lock. Cat-window actions are queued on the main thread, and an update is first
 * claimed under the lock, then installed on a detached thread.
 */
#include "menu/panel_command.h"

#include "core/page_calls.h"
#include "core/threads.h"
#include "core/windows.h"
#include "menu/panel.h"

using nlohmann::json;
using namespace menu_action;

namespace {

// Merges several lambdas into one visitor for std::visit; it relies on C++20 aggregate deduction,
// as no deduction guide is given.
template <class... Ts> struct overloaded : Ts... { using Ts::operator()...; };

// The edit and the save_prefs call happen in one hold of host_lock.
void change_prefs(App& app, const std::function<void(Prefs&)>& change) {
    Shared& shared = *app.shared;
    std::lock_guard lock(shared.host_lock);
    change(shared.host.prefs);
    save_prefs(shared, shared.host.prefs);
}

} // namespace

// Example: {"path":[8,"x",1.5,-1,0]} yields [8,0]; the string, the fractional number and the
// negative number are dropped.
std::optional<MenuPath> panel_path(const json& msg) {
    if (!msg.is_object()) return std::nullopt;
    auto path = msg.find("path");
    if (path == msg.end() || !path->is_array()) return std::nullopt;
    MenuPath indices;
    for (const json& element : *path) {
        // The parser keeps "2.0" and "2e0" as floating numbers, so only plain integers pass.
        if (element.is_number_unsigned())
            indices.push_back(element.get<std::uint64_t>());
        else if (element.is_number_integer() && element.get<std::int64_t>() >= 0)
            indices.push_back(std::uint64_t(element.get<std::int64_t>()));
    }
    return indices;
}

std::optional<MenuAction> selected_action(const std::vector<MenuEntry>& entries,
                                          const MenuPath& path) {
    if (path.empty()) return std::nullopt;
    const std::vector<MenuEntry>* list = &entries;
    const MenuEntry* entry = nullptr;
    for (std::uint64_t index : path) {
        // Each step after the first descends into the previous entry's children. For example,
        // [8,0] picks the first child of top-level entry 8, the coat submenu; an extra index under
        // a leaf or separator finds an empty list and yields nothing.
        if (entry) list = &entry->children;
        if (index >= list->size()) return std::nullopt;
        entry = &(*list)[index];
    }
    // Only the chosen entry's own switch counts, not those of the submenus passed on the way.
    if (!entry->en) return std::nullopt;
    // A submenu entry carries no action, so a path that stops at a submenu selects nothing.
    return entry->action;
}

void run_menu_action(App& app, const MenuPath& path) {
    // The model is rebuilt for each press, so the path is read against the current order and each
    // switch's action reflects the current value; the action is copied out before the temporary
    // model goes away.
    std::optional<MenuAction> action = selected_action(build_menu_model(app), path);
    if (action) run_action(app, *action);
}

std::optional<Release> claim_release(App& app) {
    std::lock_guard lock(app.shared->host_lock);
    UpdateStatus& status = app.shared->host.update_status;
    auto* available = std::get_if<UpdateAvailable>(&status);
    if (!available) return std::nullopt;
    Release release = available->release;
    status = UpdateInstalling{};
    return release;
}

void run_action(App& app, const MenuAction& action) {
    std::visit(
        overloaded{
            [&](const Js& js) { send(app, js.call); },
            // The cat window's own commands run on the main thread, where the stretch for a break
            // begins and ends: no break can start between their look at it and their move.
            [&](const ToggleCat&) {
                // The task captures app by reference, so app must outlive the queued call.
                app.shell.run_on_main([&app] { call_hook(app.hooks.toggle_cat, app); });
            },
            [&](const MoveCatToCorner&) {
                app.shell.run_on_main([&app] {
                    bool in_takeover;
                    {
                        std::lock_guard lock(app.shared->host_lock);
                        // takeover is read in its own scope, so host_lock is released before the
                        // snap hook runs.
                        in_takeover = app.shared->host.takeover.has_value();
                    }
                    if (!in_takeover && app.shell.window_exists(cat_label))
                        call_hook(app.hooks.snap_cat_to_corner, app);
                });
            },
            [&](const SetGoal& goal) {
                change_prefs(app, [&](Prefs& prefs) { prefs.goal = goal.sessions; });
            },
            [&](const ToggleGuard&) {
                // A missing value counts as on, so it becomes off.
                change_prefs(app, [](Prefs& prefs) { prefs.swat_on = prefs.swat_on == false; });
            },
            [&](const SetGuardStyle& style) {
                change_prefs(app, [&](Prefs& prefs) { prefs.swat_style = style.style; });
            },
            [&](const EditSites&) { call_hook(app.hooks.edit_sites, app); },
            [&](const SetKeyboardSound& sound) {
                change_prefs(app, [&](Prefs& prefs) {
                    if (sound.preset)
                        prefs.keyboard = preset_keyboard_setting(*sound.preset);
                    else
                        prefs.keyboard.reset();
                });
                // The preference is saved even without a cat window; the page is told only when
                // the window exists.
                if (!app.shell.window_exists(cat_label)) return;
                send(app, sound.preset ? keyboard_calls::try_preset(*sound.preset)
                                       : keyboard_calls::off());
            },
            [&](const ChooseKeyboardFile&) { call_hook(app.hooks.pick_keyboard_sound, app); },
            [&](const ToggleOpenAtLogin&) { call_hook(app.hooks.toggle_autostart, app); },
            [&](const CheckForUpdates&) { call_hook(app.hooks.check_for_updates, app, true); },
            [&](const InstallUpdate&) {
                auto release = claim_release(app);
                if (release && app.hooks.install_update)
                    start_thread([&app, release = std::move(*release)]() mutable {
                        app.hooks.install_update(app, std::move(release));
                    }).detach();
            },
            [&](const Quit&) {
                // The panel window is closed before the app exits.
                close_window(app, panel_label);
                exit_app(app, 0);
            },
        },
        action);
}

void panel_command(App& app, const json& msg) {
    // Only a "ready" equal to JSON true counts, and that message is never treated as a press.
    if (msg.is_object() && msg.contains("ready") && msg["ready"] == json(true)) {
        render_panel(app);
        return;
    }
    std::optional<MenuPath> path = panel_path(msg);
    if (!path) return;
    run_menu_action(app, *path);
    // The redraw waits 150 ms and runs even when the path selected nothing.
    refresh_panel_later(app);
}
