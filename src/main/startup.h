// The program's spine: set-up before any window, the one-time start of the companion, and the
// hand-over from a second launch.
#pragma once

#include "core/app.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Runs once on the main thread before any window exists; returns an error text on failure.
std::optional<std::string> setup_app(App& app, const std::filesystem::path& data_dir);

// Builds the cat window with the current store, listens to its events, places it and shows it
// unless the cat is hidden; returns the error text of a failed step.
std::optional<std::string> open_cat_window(App& app);

// Starts the companion once per run; called on a worker thread, never on the main thread.
void start_companion(App& app);

// Runs start_companion on a worker of its own and returns at once.
void start_companion_worker(App& app);

// A second launch handed over its arguments and folder; both are ignored.
void on_second_instance(App& app);
