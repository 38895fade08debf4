// Reading the vendor's manifest strictly: a text that could mean two things means nothing.
#pragma once

#include "core/release.h"

#include <optional>
#include <string_view>

// The largest manifest read; a longer answer fails the check.
inline constexpr std::size_t max_manifest_bytes = 64 * 1024;

// A `Release` from the manifest's JSON: an object with all of `version`, `build`, `sha256` and
// `url` (other keys ignored), or an array of those four values in that order. Nothing for any
// other text, a missing key, a key given twice anywhere in the text, a value of another type, or
// a `build` outside 0..4294967295.
std::optional<Release> read_release(std::string_view text);
