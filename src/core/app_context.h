// The program's built-in configuration: identity, version, window icon and its pages.
#pragma once

#include "core/assets.h"
#include "shell/runner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build;
    bool operator==(const SemVer&) const = default;
};

// Parses "MAJOR.MINOR.PATCH[-pre][+build]"; nothing when the text is not a semantic version.
std::optional<SemVer> parse_semver(std::string_view text);

inline constexpr const char* product_name = "Quillory";
inline constexpr const char* app_identifier = "app.quillory.windows";
inline constexpr const char* app_version = QUILLORY_VERSION;
inline constexpr const char* app_description =
    "Quillory: a cat that keeps you company while you focus";
inline constexpr const char* package_name = "quillory";

struct AppContext {
    SemVer version;
    std::optional<shell::Icon> default_icon;
    const AssetTable* assets = nullptr; // owned by the program image; nothing decompressed yet
};

// Builds the context; throws std::logic_error when the built-in version is not valid.
// `decode_icon` turns the embedded PNG into pixels; a failure leaves the program without icon.
AppContext build_app_context(const AssetTable& assets, const unsigned char* icon_png,
                             std::size_t icon_png_size,
                             std::optional<shell::Icon> (*decode_icon)(const unsigned char*,
                                                                       std::size_t));
