/*
 * Checks semantic version text and builds the program's context from the built-in version.
 * parse_semver splits off the build suffix at the first '+', then the pre-release at the first '-'
 * of what remains, and then reads exactly three dot-separated numbers. build_app_context runs it
 * on the built-in version and throws if that version does not parse.
 */
#include "core/app_context.h"

#include <charconv>
#include <stdexcept>

namespace {
// A numeric identifier: digits without a leading zero.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    // A lone "0" is allowed but "07" is not; from_chars also refuses a sign, and a value past
    // 2^64-1 comes back out of range, so both give nothing.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Dot-separated identifiers of [0-9A-Za-z-], none empty; numeric ones of a pre-release
// carry no leading zero.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
    if (text.empty()) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string_view part =
            text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty()) return false;
        bool numeric = true;
        for (char c : part) {
            bool digit = c >= '0' && c <= '9';
            bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
            if (!digit && !alpha) return false;
            numeric = numeric && digit;
        }
        // Build identifiers pass false, so "+001" is valid while "-001" is not.
        if (numeric && numeric_without_leading_zero && part.size() > 1 && part[0] == '0')
            return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}
} // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    // The '+' is split first so that a '-' inside build metadata, as in "1.0.0+a-b", is not taken
    // for a pre-release.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        if (!valid_identifiers(version.build, false)) return std::nullopt;
        text = text.substr(0, plus);
    }
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (!valid_identifiers(version.pre_release, true)) return std::nullopt;
        text = text.substr(0, dash);
    }
    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = text.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
        auto number = parse_number(text.substr(0, dot));
        if (!number) return std::nullopt;
        *fields[i] = *number;
        text = i < 2 ? text.substr(dot + 1) : std::string_view();
    }
    return version;
}

AppContext build_app_context(const AssetTable& assets, const unsigned char* icon_png,
                             std::size_t icon_png_size,
                             std::optional<shell::Icon> (*decode_icon)(const unsigned char*,
                                                                       std::size_t)) {
    AppContext context;
    auto version = parse_semver(app_version);
    if (!version) throw std::logic_error(std::string("invalid version ") + app_version);
    context.version = *version;
    context.default_icon = decode_icon(icon_png, icon_png_size);
    context.assets = &assets;
    return context;
}
