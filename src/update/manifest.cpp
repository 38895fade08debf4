#include "update/manifest.h"

#include "shell/json_depth.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// The parser keeps the last of two equal keys; the manifest must not have any. Discarded for an
// invalid text and for one with a key given twice in any object.
json parse_without_duplicates(std::string_view text) {
    std::vector<std::set<std::string>> open_objects;
    bool duplicate = false;
    json::parser_callback_t watch = [&](int, json::parse_event_t event, json& value) {
        if (event == json::parse_event_t::object_start) {
            open_objects.emplace_back();
        } else if (event == json::parse_event_t::object_end) {
            if (!open_objects.empty()) open_objects.pop_back();
        } else if (event == json::parse_event_t::key && !open_objects.empty()) {
            if (!open_objects.back().insert(value.get<std::string>()).second) duplicate = true;
        }
        return true;
    };
    json value = json::parse(text, watch, false);
    return duplicate ? json(json::value_t::discarded) : value;
}

std::optional<std::uint32_t> read_build(const json& value) {
    // Whole numbers only: 5.0 and "5" are not builds.
    if (value.is_number_unsigned()) {
        auto build = value.get<std::uint64_t>();
        if (build > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        return static_cast<std::uint32_t>(build);
    }
    if (value.is_number_integer()) { // negative: nlohmann keeps non-negative ones unsigned
        auto build = value.get<std::int64_t>();
        if (build < 0 || build > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        return static_cast<std::uint32_t>(build);
    }
    return std::nullopt;
}

std::optional<Release> from_values(const json& version, const json& build, const json& sha256,
                                   const json& url) {
    if (!version.is_string() || !sha256.is_string() || !url.is_string()) return std::nullopt;
    auto number = read_build(build);
    if (!number) return std::nullopt;
    return Release{version.get<std::string>(), *number, sha256.get<std::string>(),
                   url.get<std::string>()};
}

} // namespace

std::optional<Release> read_release(std::string_view text) {
    if (shell::nested_deeper_than(text, shell::max_json_depth)) return std::nullopt;
    json manifest = parse_without_duplicates(text);
    if (manifest.is_discarded()) return std::nullopt;
    if (manifest.is_array()) {
        if (manifest.size() != 4) return std::nullopt;
        return from_values(manifest[0], manifest[1], manifest[2], manifest[3]);
    }
    if (!manifest.is_object()) return std::nullopt;
    for (const char* key : {"version", "build", "sha256", "url"})
        if (!manifest.contains(key)) return std::nullopt;
    return from_values(manifest["version"], manifest["build"], manifest["sha256"], manifest["url"]);
}
