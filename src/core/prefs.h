// The settings record and its file, settings.json in the data folder.
#pragma once

#include "core/strict_json.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Prefs {
    std::map<std::string, nlohmann::json> store; // the page store; values kept as any JSON value
    bool cat_hidden = false;
    std::optional<std::array<int32_t, 2>> cat_pos;
    // The scale factor of the cat's monitor when cat_pos was saved, so the place can be found
    // again on a screen of another scale.
    std::optional<double> cat_scale;
    std::optional<int64_t> goal;
    bool onboarded = false;
    std::optional<bool> swat_on;
    std::optional<std::string> swat_style;
    std::optional<std::vector<std::string>> sites;
    uint32_t swats = 0;
    std::optional<std::string> keyboard;
    bool operator==(const Prefs&) const = default;
};

// `keyboard` names a built-in set of clicks as "builtin:" and the set's id; any other text is the
// file name of the user's own sample.
std::string preset_keyboard_setting(std::string_view preset);

// The id of the built-in set `keyboard` names; nothing for none or the user's own sample.
std::optional<std::string> keyboard_preset(const std::optional<std::string>& keyboard);

// A settings file larger than this is refused as invalid: a year of history is about 17 KB.
inline constexpr std::size_t max_settings_bytes = std::size_t(64) << 20;

// Parses the file's text; std::nullopt when it is not a valid Prefs.
std::optional<Prefs> parse_prefs(std::string_view text);

// The exact file text (pretty, two-space indent, keys in the table's order, no trailing newline).
std::string format_prefs(const Prefs& prefs);

struct LoadedPrefs {
    Prefs prefs;
    // Set, with the reason, when settings.json exists but could be neither read nor kept aside:
    // no save may replace it during this run.
    std::optional<std::string> keep_file;
};

// Reads dir/settings.json without blocking and at most max_settings_bytes of it. A file that is
// invalid, too large, not a regular file or unreadable gives defaults and is kept aside as
// settings.json.invalid (a copy of an invalid text; the file itself moved when unreadable).
LoadedPrefs read_prefs_file(const std::filesystem::path& dir);

// read_prefs_file's settings alone.
Prefs load_prefs(const std::filesystem::path& dir);

// Writes dir/settings.json whole through a fresh temporary file of its own in dir, flushed to
// disk before it replaces the old file; creates dir when missing. Never throws; returns the
// reason when the file could not be written, in which case the old file is as it was and no
// temporary file remains.
std::optional<std::string> write_prefs_file(const std::filesystem::path& dir, const Prefs& prefs);

// write_prefs_file for a text already formatted.
std::optional<std::string> write_settings_text(const std::filesystem::path& dir,
                                               std::string_view text);
