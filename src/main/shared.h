// The one process-wide state record and the record behind its lock.
#pragma once

#include "main/prefs.h"
#include "shell/shell.h"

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
    std::optional<std::chrono::steady_clock::time_point> last_wheel;
    nlohmann::json last_state; // null until the cat page's first `state`
    std::optional<Takeover> takeover;
    // When the cat page was, or is to be, loaded again after its process ended (ascending).
    std::vector<std::chrono::steady_clock::time_point> page_reloads;
};

// Worker threads release host_lock before calling into the shell, whose main thread takes it in
// its handlers. A lock added later is taken after host_lock, never before it.
struct Shared {
    const std::filesystem::path dir; // the data folder; never changed, read without a lock
    std::mutex host_lock;
    HostState host;

    Shared(std::filesystem::path data_dir, Prefs prefs) : dir(std::move(data_dir)) {
        host.prefs = std::move(prefs);
    }
};

// Writes the settings file; call with host_lock held, after every change of `prefs`.
void save_prefs(const Shared& shared, const Prefs& prefs);

// Replaces the user's distracting sites and saves.
void save_sites(Shared& shared, std::vector<std::string> sites);
