// The application handle every handler, window event and worker thread holds.
#pragma once

#include "core/clock.h"
#include "core/release.h"
#include "core/shared.h"
#include "core/threads.h"
#include "shell/accessibility.h"
#include "shell/desktop.h"
#include "shell/input.h"
#include "shell/shell.h"
#include "shell/tray.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct App;
struct TrayItems;

// What one part of the program asks of another without including it: start-up fills the table in
// before any window or worker exists, and an entry left empty does nothing.
struct Hooks {
    // Something the tray shows changed: the timer's state or the cat's visibility.
    std::function<void(App&)> host_changed;
    // The menu's actions that other parts carry out.
    std::function<void(App&)> toggle_cat;
    std::function<void(App&)> snap_cat_to_corner;
    std::function<void(App&)> pick_keyboard_sound;
    std::function<void(App&)> edit_sites;
    std::function<bool()> autostart_enabled;
    std::function<void(App&)> toggle_autostart;
    std::function<void(App&, bool manual)> check_for_updates; // manual: the user asked
    std::function<void(App&, Release)> install_update;        // waits: call it on a worker
};

struct App {
    shell::Shell& shell;
    std::vector<std::string> args;  // the whole command line, program path included
    std::unique_ptr<Shared> shared; // created once by set-up, before any window or worker
    shell::Tray* tray = nullptr;    // the tray service, given with the shell
    // Global input and the pointer, given with the shell; none where X11 is not there.
    shell::InputSource* input = nullptr;
    // Other programs' windows and their accessibility, for the guard; none without X11.
    shell::Desktop* desktop = nullptr;
    shell::Accessibility* accessibility = nullptr;
    HostClock clock = {};                           // tests give it a fake one
    std::optional<shell::Icon> icon = std::nullopt; // the program's icon, decoded at start
    // Registered once by the companion's start; read and written through std::atomic_load/store.
    std::shared_ptr<const TrayItems> tray_items = nullptr;
    Hooks hooks = {};
    // Last, so it goes first: its threads end while everything they reach is still there.
    std::unique_ptr<Workers> workers = std::make_unique<Workers>();

    bool has_arg(const std::string& flag) const {
        for (const auto& arg : args)
            if (arg == flag) return true;
        return false;
    }
};

// Calls a hook that start-up filled in; nothing for one left empty.
template <class... Args>
void call_hook(const std::function<void(App&, Args...)>& hook, App& app, Args... args) {
    if (hook) hook(app, args...);
}

// Tells whoever shows the host's state that it changed. Call with no lock held, from any thread.
void host_changed(App& app);

// Ends the process with `code` once everything pending is written: Quit, a failed start and the
// update's restart all leave through here. Saves made after it are written on their callers'
// threads.
void exit_app(App& app, int code);
