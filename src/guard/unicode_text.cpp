#include "guard/unicode_text.h"

#include <glib.h>

namespace {

// Owns a string GLib allocated.
struct GlibText {
    gchar* text;
    ~GlibText() { g_free(text); }
};

// Titles and paths are whatever another program wrote: never trusted to be UTF-8.
GlibText valid_utf8(std::string_view text) {
    return {g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()))};
}

} // namespace

std::string unicode_lower(std::string_view text) {
    GlibText valid = valid_utf8(text);
    // Letter by letter: g_utf8_strdown follows the locale, and in a Turkish or Azerbaijani one
    // lowers "I" to a dotless "ı" that no address or typed site would match.
    std::string lower;
    lower.reserve(std::char_traits<char>::length(valid.text));
    char bytes[6];
    for (const gchar* at = valid.text; *at; at = g_utf8_next_char(at))
        lower.append(bytes, static_cast<std::size_t>(
                                g_unichar_to_utf8(g_unichar_tolower(g_utf8_get_char(at)), bytes)));
    return lower;
}

std::string trim_unicode_space(std::string_view text) {
    GlibText valid = valid_utf8(text);
    const gchar* start = valid.text;
    const gchar* end = start + std::char_traits<char>::length(start);
    while (start < end && g_unichar_isspace(g_utf8_get_char(start)))
        start = g_utf8_next_char(start);
    while (end > start) {
        const gchar* last = g_utf8_find_prev_char(start, end);
        if (!last || !g_unichar_isspace(g_utf8_get_char(last))) break;
        end = last;
    }
    return std::string(start, end);
}
