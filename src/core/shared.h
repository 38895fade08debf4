// The one process-wide state record and the record behind its lock.
#pragma once

#include "core/folder_lock.h"
#include "core/prefs.h"
#include "core/prefs_writer.h"
#include "core/release.h"
#include "core/swat_state.h"
#include "shell/desktop.h"
#include "shell/shell.h"

#include <nlohmann/json.hpp>

#include <atomic>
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
    shell::Size across{}; // the size it was stretched to
    bool veiled = false;  // until the page has drawn its overlay at that size
    unsigned number = 0;  // which of the run's stretches this is
    // The window that had the keyboard when the stretch took it, with its owner, to have it back
    // afterwards; none when the cat itself had it, or no window had.
    std::optional<shell::ForegroundWindow> keyboard_from{};
};

// The cat window at its desk, as the program knows it: never read back from the window, which
// may be on its way somewhere when asked.
struct CatDesk {
    shell::Point
        place; // where the cat stands at its desk, as the program put it or the user moved it
    // Until when the window may still be on its way to `place`, where the program sent it: the
    // moves it reports meanwhile are not the user's. None once the user lifts it.
    std::optional<std::chrono::steady_clock::time_point> arriving_until;
    // Whether the way ends when the window is seen at `place`: a window placed before the desktop
    // first shows it, or moved while shown, is there then; one shown again after a hide or a
    // stretch may still be moved once more by the desktop.
    bool arrived_when_seen = false;
    // Where the window was last seen on its way, at the desk size; none while it has not been seen,
    // or was last seen at another size. Where it stands when the way's time is over, when the
    // program did not put it there, is the user's.
    std::optional<shell::Point> last_seen{};
    unsigned arrivals = 0; // which of the program's sends the way is, for its timer
};

struct HostState {
    Prefs prefs;
    std::vector<std::pair<std::string, std::string>> coats; // (id, name) in the page's order
    std::string tray_key;
    std::optional<std::chrono::steady_clock::time_point> last_wheel;
    nlohmann::json last_state; // null until the cat page's first `state`
    std::optional<Takeover> takeover;
    std::optional<CatDesk> cat_desk; // none until the cat window is first placed
    unsigned takeovers = 0;          // how many stretches the run has had
    // When the cat page was, or is to be, loaded again after its process ended (ascending).
    std::vector<std::chrono::steady_clock::time_point> page_reloads;
    UpdateStatus update_status;
};

// Worker threads release host_lock before calling into the shell, whose main thread takes it in
// its handlers. A lock added later is taken after host_lock, never before it: swat_lock is.
struct Shared {
    const std::filesystem::path dir; // the data folder; never changed, read without a lock
    std::mutex host_lock;
    HostState host;
    std::mutex swat_lock; // the guard lock; taken after host_lock where both are held
    SwatState swat;
    FolderLock folder_lock; // held for the whole run once set-up has taken it
    // Set once the user has been told that start at login cannot name the program's path.
    std::atomic<bool> autostart_refusal_told = false;
    // The settings file's one writer; save_prefs reaches it through a const Shared. Last, so it
    // ends (writing what is pending) before anything else of the record.
    mutable PrefsWriter writer;

    Shared(std::filesystem::path data_dir, Prefs prefs) : dir(std::move(data_dir)), writer(dir) {
        host.prefs = std::move(prefs);
        swat.cooldown_until = std::chrono::steady_clock::now();
    }
};

// Hands the settings to the writer thread, which writes them at once, or right after the write in
// flight; call with host_lock held, after every change of `prefs`. Never waits for the disk.
void save_prefs(const Shared& shared, const Prefs& prefs);

// Writes what is pending and waits for it: before the process ends, and where a test reads the
// file.
void flush_prefs(const Shared& shared);

// Replaces the user's distracting sites and saves.
void save_sites(Shared& shared, std::vector<std::string> sites);
