// The list of distracting sites: the built-in one, the rule for which list is in force, and how
// the editor's entries are cleaned before they are stored.
#pragma once

#include "core/shared.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Bare hosts of popular video and social sites; "x.com" is the one whose label is one letter.
inline constexpr std::array<std::string_view, 7> DEFAULT_DISTRACTING_SITES = {
    "youtube.com",  "x.com",      "tiktok.com", "instagram.com",
    "facebook.com", "reddit.com", "twitch.tv",
};

// The stored list when there is one, even an empty one; else the built-in list.
std::vector<std::string>
stored_or_default_sites(const std::optional<std::vector<std::string>>& sites);

// stored_or_default_sites of the settings; takes and releases host_lock.
std::vector<std::string> site_list(Shared& shared);

// The built-in list as a JSON array of strings.
nlohmann::json default_sites_json();

// Every entry as a bare host, empty results dropped, order and repeats kept.
std::vector<std::string> clean_site_list(const std::vector<std::string>& sites);

// The editor's text: a JSON array of strings (white space around it allowed); nothing when it is
// anything else.
std::optional<std::vector<std::string>> parse_site_list(std::string_view text);
