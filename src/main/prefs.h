// The settings record and its file, settings.json in the data folder.
#pragma once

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
    std::optional<int64_t> goal;
    bool onboarded = false;
    std::optional<bool> swat_on;
    std::optional<std::string> swat_style;
    std::optional<std::vector<std::string>> sites;
    uint32_t swats = 0;
    std::optional<std::string> keyboard;
    bool operator==(const Prefs&) const = default;
};

// Parses the file's text; std::nullopt when it is not a valid Prefs.
std::optional<Prefs> parse_prefs(std::string_view text);

// The exact file text (pretty, two-space indent, keys in the table's order, no trailing newline).
std::string format_prefs(const Prefs& prefs);

// Reads dir/settings.json; defaults on any failure (and keeps an invalid file aside).
Prefs load_prefs(const std::filesystem::path& dir);

// Writes dir/settings.json through dir/settings.json.tmp; never throws, never reports.
void write_prefs_file(const std::filesystem::path& dir, const Prefs& prefs);
