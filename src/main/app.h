// The application handle every handler, window event and worker thread holds.
#pragma once

#include "main/clock.h"
#include "main/shared.h"
#include "main/threads.h"
#include "shell/accessibility.h"
#include "shell/desktop.h"
#include "shell/input.h"
#include "shell/shell.h"
#include "shell/tray.h"

#include <memory>
#include <string>
#include <vector>

struct TrayItems;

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
    GuardClock clock = {};                          // the guard's time; tests give it a fake one
    std::optional<shell::Icon> icon = std::nullopt; // the program's icon, decoded at start
    // Registered once by the companion's start; read and written through std::atomic_load/store.
    std::shared_ptr<const TrayItems> tray_items = nullptr;
    // Last, so it goes first: its threads end while everything they reach is still there.
    std::unique_ptr<Workers> workers = std::make_unique<Workers>();

    bool has_arg(const std::string& flag) const {
        for (const auto& arg : args)
            if (arg == flag) return true;
        return false;
    }
};
