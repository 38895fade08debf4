// The one process-wide state record and the records behind its two locks.
#pragma once

#include "main/prefs.h"
#include "shell/shell.h"
#include "update/release.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The cat window's geometry to restore while it lies across the screen.
struct Takeover {
    shell::Point position;
    shell::Size size;
};

struct HostState {
    Prefs prefs;
    std::vector<std::pair<std::string, std::string>> coats; // (id, name) in the page's order
    std::string tray_key;
    UpdateStatus update_status;
    std::optional<std::chrono::steady_clock::time_point> last_wheel;
    nlohmann::json last_state; // null until the cat page's first `state`
    std::optional<Takeover> takeover;
    // When the cat page was, or is to be, loaded again after its process ended (ascending).
    std::vector<std::chrono::steady_clock::time_point> page_reloads;
};

struct SwatState {
    std::chrono::steady_clock::time_point cooldown_until = std::chrono::steady_clock::now();
    bool swatting = false;
};

// Lock order: host_lock before swat_lock; never the other way round. Worker threads release
// both before calling into the shell, whose main thread takes host_lock in its handlers.
struct Shared {
    const std::filesystem::path dir; // the data folder; never changed, read without a lock
    std::mutex host_lock;
    HostState host;
    std::mutex swat_lock;
    SwatState swat;

    Shared(std::filesystem::path data_dir, Prefs prefs) : dir(std::move(data_dir)) {
        host.prefs = std::move(prefs);
    }
};

// Writes the settings file; call with host_lock held, after every change of `prefs`.
void save_prefs(const Shared& shared, const Prefs& prefs);

// Replaces the user's distracting sites and saves.
void save_sites(Shared& shared, std::vector<std::string> sites);
