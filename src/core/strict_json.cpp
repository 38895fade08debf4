/*
 * Strict JSON reading: integer readers that refuse out-of-range or non-integer numbers, and a
 * parser whose callback refuses repeated keys and excess depth.
 */
#include "core/strict_json.h"

#include "shell/json_depth.h"

#include <limits>
#include <set>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Deeper nesting is refused: writing a value back is recursive, and no real stored value
// nests that deep.
constexpr int max_depth = shell::max_json_depth;

} // namespace

// Unsigned first: the library counts an unsigned number as an integer too.
bool read_int64(const json& value, int64_t& out) {
    if (value.is_number_unsigned()) {
        auto number = value.get<uint64_t>();
        // An unsigned value above the signed maximum, such as 2^63, is refused.
        if (number > uint64_t(std::numeric_limits<int64_t>::max())) return false;
        out = int64_t(number);
        return true;
    }
    if (!value.is_number_integer()) return false;
    out = value.get<int64_t>();
    return true;
}

bool read_uint32(const json& value, uint32_t& out) {
    // A negative or fractional number is not unsigned, so it is refused here.
    if (!value.is_number_unsigned()) return false;
    auto number = value.get<uint64_t>();
    if (number > std::numeric_limits<uint32_t>::max()) return false;
    out = uint32_t(number);
    return true;
}

json parse_strict(std::string_view text) {
    std::vector<std::set<std::string>> open_objects;
    bool refused = false;
    auto check = [&](int depth, json::parse_event_t event, json& parsed) {
        if (depth > max_depth) refused = true;
        switch (event) {
        case json::parse_event_t::object_start:
            open_objects.emplace_back();
            break;
        case json::parse_event_t::object_end:
            if (!open_objects.empty()) open_objects.pop_back();
            break;
        case json::parse_event_t::key:
            // insert reports false for a key already present in the innermost open object.
            if (open_objects.empty() ||
                !open_objects.back().insert(parsed.get<std::string>()).second)
                refused = true;
            break;
        default:
            break;
        }
        // Once the flag is set, every later element is refused too; the flag itself is checked
        // after parsing.
        return !refused;
    };
    // With exceptions turned off, invalid text yields a discarded value.
    json doc = json::parse(text.data(), text.data() + text.size(), check, false);
    if (refused) return json(json::value_t::discarded);
    return doc;
}
