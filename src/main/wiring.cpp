/*
 * Fills app.hooks with the tray, cat-window, keyboard-sound, guard, autostart and update
 * functions, so code that only sees App can reach them through the hooks.
 */
#include "main/wiring.h"

#include "core/windows.h"
#include "guard/sites_editor.h"
#include "main/keyboard_sound.h"
#include "main/placement.h"
#include "menu/tray.h"
#include "update/autostart.h"
#include "update/install.h"
#include "update/update_check.h"

void wire_features(App& app) {
    Hooks& hooks = app.hooks;
    hooks.host_changed = refresh_tray;
    hooks.toggle_cat = toggle_cat_visible;
    // The corner snap also needs the cat window's label, so a lambda adapts it to the hook's
    // App-only form.
    hooks.snap_cat_to_corner = [](App& app) { snap_cat_to_corner(app, cat_label); };
    hooks.pick_keyboard_sound = start_pick_keyboard_sound;
    hooks.edit_sites = open_sites;
    hooks.autostart_enabled = autostart_enabled;
    hooks.toggle_autostart = [](App& app) { toggle_autostart(app); };
    hooks.check_for_updates = spawn_update_check;
    hooks.install_update = install_update;
}
