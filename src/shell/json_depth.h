// How deeply a JSON text nests, found without parsing it: the library's writer and the copies
// made of a parsed value recurse once per level, so a page message must be measured before it
// is parsed or written back.
#pragma once

#include <cstddef>
#include <string_view>

namespace shell {

// The deepest page message the host accepts; the settings reader allows as much.
inline constexpr int max_json_depth = 256;

// True when `text` opens more than `limit` arrays or objects inside one another. Brackets inside
// strings do not count; an invalid text is measured as far as it goes (the parser refuses it).
inline bool nested_deeper_than(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace shell
