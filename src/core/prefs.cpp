/*
 * Converts between Prefs and the settings text. parse_prefs refuses a leading BOM or a NUL byte,
 * parses strictly, and reads each known key with a typed reader. One known key of the wrong type
 * refuses the whole text, unknown keys are skipped, and absent keys keep their defaults.
 * format_prefs writes every field in a fixed order, with empty optionals as null, which
 * read_nullable reads back as empty.
 */
#include "core/prefs.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";
constexpr std::string_view keyboard_preset_prefix = "builtin:";

bool read_bool(const json& value, bool& out) {
    if (!value.is_boolean()) return false;
    out = value.get<bool>();
    return true;
}

// Reads the value as int64 first and then checks the range, so 2147483648 is refused instead of
// wrapping.
bool read_int32(const json& value, int32_t& out) {
    int64_t number = 0;
    if (!read_int64(value, number)) return false;
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
        return false;
    out = int32_t(number);
    return true;
}

bool read_string(const json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

// Needs exactly two int32 elements: [10, 20] reads, while [10] and [10, 20, 30] do not.
bool read_position(const json& value, std::array<int32_t, 2>& out) {
    return value.is_array() && value.size() == 2 && read_int32(value[0], out[0]) &&
           read_int32(value[1], out[1]);
}

// A scale factor: a finite number above 0.
bool read_scale(const json& value, double& out) {
    // Accepts any JSON number, so 2 reads as 2.0; zero, negative and non-finite values are
    // refused.
    if (!value.is_number()) return false;
    out = value.get<double>();
    return std::isfinite(out) && out > 0;
}

// A non-string element fails the array and leaves out half filled; parse_prefs then discards the
// whole Prefs.
bool read_strings(const json& value, std::vector<std::string>& out) {
    if (!value.is_array()) return false;
    out.clear();
    for (const auto& item : value) {
        if (!item.is_string()) return false;
        out.push_back(item.get<std::string>());
    }
    return true;
}

bool read_store(const json& value, std::map<std::string, json>& out) {
    if (!value.is_object()) return false;
    out.clear();
    for (const auto& [key, item] : value.items())
        out.emplace(key, item);
    return true;
}

// null clears the field; anything else must read as T.
template <typename T, typename Read>
bool read_nullable(const json& value, std::optional<T>& out, Read read) {
    if (value.is_null()) {
        out.reset();
        return true;
    }
    T parsed{};
    // A failed read returns before out is touched, so out keeps its earlier value.
    if (!read(value, parsed)) return false;
    out = std::move(parsed);
    return true;
}

// False when the value has the wrong type; unknown keys are skipped.
bool read_member(const std::string& key, const json& value, Prefs& prefs) {
    // For example, "cat_hidden": "yes" fails the parse, while an unknown key such as "colour" is
    // skipped.
    if (key == "store") return read_store(value, prefs.store);
    if (key == "cat_hidden") return read_bool(value, prefs.cat_hidden);
    if (key == "cat_pos") return read_nullable(value, prefs.cat_pos, read_position);
    if (key == "cat_scale") return read_nullable(value, prefs.cat_scale, read_scale);
    if (key == "goal") return read_nullable(value, prefs.goal, read_int64);
    if (key == "onboarded") return read_bool(value, prefs.onboarded);
    if (key == "swat_on") return read_nullable(value, prefs.swat_on, read_bool);
    if (key == "swat_style") return read_nullable(value, prefs.swat_style, read_string);
    if (key == "sites") return read_nullable(value, prefs.sites, read_strings);
    if (key == "swats") return read_uint32(value, prefs.swats);
    if (key == "keyboard") return read_nullable(value, prefs.keyboard, read_string);
    // Skipped keys are not stored, so the next format_prefs leaves them out of the file.
    return true;
}

// An empty optional becomes null, the value read_nullable turns back into empty.
template <typename T> ordered_json or_null(const std::optional<T>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

} // namespace

std::string preset_keyboard_setting(std::string_view preset) {
    return std::string(keyboard_preset_prefix) + std::string(preset);
}

// preset_keyboard_setting("soft") gives "builtin:soft", and this gives "soft" back. Any text
// without the prefix gives nothing.
std::optional<std::string> keyboard_preset(const std::optional<std::string>& keyboard) {
    if (!keyboard || !keyboard->starts_with(keyboard_preset_prefix)) return std::nullopt;
    return keyboard->substr(keyboard_preset_prefix.size());
}

std::optional<Prefs> parse_prefs(std::string_view text) {
    // A byte-order mark refuses the text rather than being skipped.
    if (text.starts_with(utf8_bom)) return std::nullopt;
    // The library takes a NUL byte for the end of its input; no valid JSON text holds one.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    json doc = parse_strict(text);
    // A top-level array, string or number also gives nothing.
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    Prefs prefs;
    for (const auto& [key, value] : doc.items())
        if (!read_member(key, value, prefs)) return std::nullopt;
    return prefs;
}

std::string format_prefs(const Prefs& prefs) {
    // An ordered object keeps the table's key order; the store's own keys come sorted from
    // its map, and nested values keep the sorted order of the values they were read into.
    ordered_json store = ordered_json::object();
    for (const auto& [key, value] : prefs.store)
        store[key] = ordered_json(value);
    ordered_json doc = ordered_json::object();
    doc["store"] = std::move(store);
    doc["cat_hidden"] = prefs.cat_hidden;
    doc["cat_pos"] = or_null(prefs.cat_pos);
    doc["cat_scale"] = or_null(prefs.cat_scale);
    doc["goal"] = or_null(prefs.goal);
    doc["onboarded"] = prefs.onboarded;
    doc["swat_on"] = or_null(prefs.swat_on);
    doc["swat_style"] = or_null(prefs.swat_style);
    doc["sites"] = or_null(prefs.sites);
    doc["swats"] = prefs.swats;
    doc["keyboard"] = or_null(prefs.keyboard);
    // The replace handler writes invalid UTF-8 as U+FFFD instead of throwing, and ensure_ascii
    // false keeps other non-ASCII text as it is.
    return doc.dump(2, ' ', false, json::error_handler_t::replace);
}
