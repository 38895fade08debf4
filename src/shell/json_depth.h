// How deeply a JSON text nests, found without parsing it: the library's writer and the copies
// made of a parsed value recurse once per level, so a page message must be measured before it
// is parsed or written back.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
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

// A JSON text that came from a page (or was stored by one), parsed; a discarded value when it
// nests deeper than max_json_depth (measured first, since copies and the writer recurse once
// per level) or is not JSON.
inline nlohmann::json parse_page_json(std::string_view text) {
    if (nested_deeper_than(text, max_json_depth))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

// A page's call as the bridge script sends it, {"cmd": name, "args": value}, read once where it
// arrives: the command's name and its arguments as JSON text ("null" when absent). Nothing for a
// text nested deeper than max_json_depth (measured before it is parsed, since writing the
// arguments back out recurses once per level), for one that is not JSON, or for one without a
// command name.
struct PageCall {
    std::string command;
    std::string args_json;
};

inline std::optional<PageCall> read_page_call(std::string_view text) {
    auto message = parse_page_json(text);
    if (!message.is_object()) return std::nullopt;
    auto command = message.find("cmd");
    if (command == message.end() || !command->is_string()) return std::nullopt;
    auto args = message.find("args");
    return PageCall{command->get<std::string>(), args == message.end() ? "null" : args->dump()};
}

} // namespace shell
