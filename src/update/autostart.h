// Start at login: one desktop entry in the user's autostart folder that starts the program with
// "--autostart". The entry itself is the setting; the settings file keeps no copy of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// $XDG_CONFIG_HOME/autostart/app.quillory.windows.desktop; nothing when no config folder resolves.
std::optional<std::filesystem::path> autostart_entry_path();

// The Exec value that starts `program` with "--autostart", quoted and escaped for a desktop entry;
// nothing for a path with control characters, which no desktop entry can carry.
std::optional<std::string> autostart_exec_value(const std::string& program);

// True when the entry exists and can be read.
bool autostart_enabled();

// On writes the entry for the running executable, replacing any earlier one; off removes it.
// Every failure is ignored: the panel shows the entry's real state at its next drawing.
void set_autostart(bool on);
