// The program's spine: set-up before any window, the one-time start of the companion, and the
// hand-over from a second launch.
#pragma once

#include "main/app.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// $XDG_CONFIG_HOME, or ~/.config; nothing when neither can be resolved.
std::optional<std::filesystem::path> resolve_config_home();

// The data folder: $XDG_CONFIG_HOME (or ~/.config) joined with the program's identifier.
// Nothing when neither can be resolved.
std::optional<std::filesystem::path> resolve_data_dir();

// Runs once on the main thread before any window exists; returns an error text on failure.
std::optional<std::string> setup_app(App& app, const std::filesystem::path& data_dir);

// Builds the cat window with the current store, listens to its events, places it and shows it
// unless the cat is hidden; returns the error text of a failed step.
std::optional<std::string> open_cat_window(App& app);

// Starts the companion once per run; called on a worker thread, never on the main thread.
void start_companion(App& app);

// Runs start_companion on a worker of its own and returns at once.
void start_companion_worker(App& app);

// Ends the process with `code` once everything pending is written: Quit, a failed start and the
// update's restart all leave through here. Saves made after it are written on their callers'
// threads.
void exit_app(App& app, int code);

// A second launch handed over its arguments and folder; both are ignored.
void on_second_instance(App& app);
