/*
 * Turns the manifest's text into a Release. The depth check runs on the raw text, then a strict
 * parse follows. Both the object form and the four-item array form end in from_values, which
 * checks each value's type and the build's range. Any failure along the way gives nothing rather
 * than a partial Release.
 */
#include "update/manifest.h"

#include "core/prefs.h"
#include "shell/json_depth.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

using nlohmann::json;

namespace {

std::optional<std::uint32_t> read_build(const json& value) {
    // Whole numbers in 0..4294967295 only: 5.0, -1 and "5" are not builds.
    std::uint32_t build = 0;
    if (!read_uint32(value, build)) return std::nullopt;
    return build;
}

std::optional<Release> from_values(const json& version, const json& build, const json& sha256,
                                   const json& url) {
    // Types are checked before values: a version given as 5 fails here, while a build given as "5"
    // fails in read_build.
    if (!version.is_string() || !sha256.is_string() || !url.is_string()) return std::nullopt;
    auto number = read_build(build);
    if (!number) return std::nullopt;
    return Release{version.get<std::string>(), *number, sha256.get<std::string>(),
                   url.get<std::string>()};
}

} // namespace

std::optional<Release> read_release(std::string_view text) {
    // A text nested past shell::max_json_depth gives nothing without being parsed at all.
    if (shell::nested_deeper_than(text, shell::max_json_depth)) return std::nullopt;
    // The parser keeps the last of two equal keys; the manifest must not have any.
    json manifest = parse_strict(text);
    if (manifest.is_discarded()) return std::nullopt;
    if (manifest.is_array()) {
        // Exactly four items, taken by position: ["2.1", 57, hash, url]; three or five items give
        // nothing.
        if (manifest.size() != 4) return std::nullopt;
        return from_values(manifest[0], manifest[1], manifest[2], manifest[3]);
    }
    if (!manifest.is_object()) return std::nullopt;
    // operator[] on this non-const json would add a missing key as null, so presence is checked
    // first.
    for (const char* key : {"version", "build", "sha256", "url"})
        if (!manifest.contains(key)) return std::nullopt;
    return from_values(manifest["version"], manifest["build"], manifest["sha256"], manifest["url"]);
}
