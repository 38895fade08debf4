// Start at login: one desktop entry in the user's autostart folder that starts the program with
// "--autostart". The entry itself is the setting; the settings file keeps no copy of it.
#pragma once

#include "core/app.h"
#include "update/program_path.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// $XDG_CONFIG_HOME/autostart/app.quillory.windows.desktop; nothing when no config folder resolves.
std::optional<std::filesystem::path> autostart_entry_path();

// The Exec value that starts `program` with "--autostart", by the rule the installers' menu
// entries follow too (tests/exec_cases.tsv holds its cases): a path of plain characters as it is,
// any other quoted and escaped for a desktop entry. A path with a percent sign is started through
// /bin/sh, so that the program a launcher looks for before it trusts the entry is one whose name
// holds no field code. Nothing for a path with control characters or bytes that are not UTF-8,
// which no desktop entry can carry.
std::optional<std::string> autostart_exec_value(const std::string& program);

// Whether an entry's text leaves it on: desktops switch an entry off by writing Hidden=true or
// X-GNOME-Autostart-enabled=false into its [Desktop Entry] group.
bool entry_is_on(std::string_view text);

// True when the entry is a readable file that is on (entry_is_on).
bool autostart_enabled();

// On writes the entry for `program`, replacing any earlier one whole (an exclusive temporary,
// flushed and renamed over it); off removes it. Returns the reason when `program` cannot be
// written into an entry (nothing is written then); every other failure is ignored: the panel
// shows the entry's real state at its next drawing.
[[nodiscard]] std::optional<std::string>
write_autostart(bool on, const std::string& program = own_program_path());

// What the tour's end, the panel's switch and the start do. Each is one step against the
// others, so two quick presses of the switch flip it twice. A program path that cannot be
// written is told to the user once per run.
void set_autostart(App& app, bool on, const std::string& program = own_program_path());
void toggle_autostart(App& app, const std::string& program = own_program_path());
// Rewrites an entry that is on, so that it follows the program when it moves; an entry that is
// off, or none, stays as it is.
void refresh_autostart(App& app, const std::string& program = own_program_path());

inline constexpr const char* autostart_path_refused =
    "Quillory can\u2019t open at login from the folder it is in now: the folder\u2019s path "
    "holds a line break or another character that a login entry cannot carry. Move Quillory to "
    "another folder, then switch \u201cStart with your computer\u201d on.";
