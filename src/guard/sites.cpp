/*
 * Decides which list of sites is in force and turns the editor's text into a stored list.
 * site_list copies the stored list under host_lock and uses the built-in list only when none is
 * stored. parse_site_list and clean_site_list take the editor's JSON down to bare hosts.
 */
#include "guard/sites.h"

#include "guard/recognition.h"
#include "shell/json_depth.h"

std::vector<std::string>
stored_or_default_sites(const std::optional<std::vector<std::string>>& sites) {
    // An empty stored list is kept, so the user can clear every site.
    if (sites) return *sites;
    return {DEFAULT_DISTRACTING_SITES.begin(), DEFAULT_DISTRACTING_SITES.end()};
}

std::vector<std::string> site_list(Shared& shared) {
    std::optional<std::vector<std::string>> stored;
    {
        std::lock_guard lock(shared.host_lock);
        stored = shared.host.prefs.sites;
    }
    return stored_or_default_sites(stored);
}

nlohmann::json default_sites_json() {
    nlohmann::json list = nlohmann::json::array();
    for (auto site : DEFAULT_DISTRACTING_SITES)
        list.push_back(std::string(site));
    return list;
}

std::vector<std::string> clean_site_list(const std::vector<std::string>& sites) {
    std::vector<std::string> clean;
    for (const auto& site : sites)
        if (auto host = normalize_host(site); !host.empty()) clean.push_back(std::move(host));
    return clean;
}

std::optional<std::vector<std::string>> parse_site_list(std::string_view text) {
    auto value = shell::parse_page_json(text);
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> list;
    for (const auto& entry : value) {
        // One non-string entry rejects the whole text.
        if (!entry.is_string()) return std::nullopt;
        list.push_back(entry.get<std::string>());
    }
    return list;
}
