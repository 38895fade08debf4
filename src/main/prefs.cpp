/*
 * Turns the settings record into settings.json text and back, and reads and replaces that file.
 * Parsing is all or nothing: parse_strict refuses repeated keys and deep nesting, then read_member
 * checks the JSON type of each known member with the read_* helpers, and one wrong type rejects
 * the whole text. Formatting walks a fixed member table through write_object and write_value, two
 * spaces per level. load_prefs falls back to defaults and copies text that does not parse to
 * settings.json.invalid. Every write goes through replace_file: write a temporary, sync it, rename
 * it over the target.
 */
#include "main/prefs.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <set>
#include <span>
#include <unistd.h>
#include <utility>

namespace {

using nlohmann::json;

constexpr std::string_view settings_file_name = "settings.json";
constexpr std::string_view temp_suffix = ".tmp";
constexpr std::string_view invalid_suffix = ".invalid";
// parse_prefs refuses text that starts with this mark rather than skipping it, so such a file
// counts as invalid.
constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// Deeper nesting is refused: writing a value back is recursive, and no real store value
// nests that deep.
constexpr int max_depth = 256;

bool read_bool(const json& value, bool& out) {
    if (!value.is_boolean()) return false;
    out = value.get<bool>();
    return true;
}

// Integers only: "4.0" and "1e2" are fractional in form and refused.
bool read_int64(const json& value, int64_t& out) {
    // The library keeps non-negative integers as unsigned; above the int64 maximum they are
    // refused, so 9223372036854775808 fails while 9223372036854775807 reads.
    if (value.is_number_unsigned()) {
        auto number = value.get<uint64_t>();
        if (number > uint64_t(std::numeric_limits<int64_t>::max())) return false;
        out = int64_t(number);
        return true;
    }
    if (!value.is_number_integer()) return false;
    out = value.get<int64_t>();
    return true;
}

bool read_int32(const json& value, int32_t& out) {
    int64_t number = 0;
    if (!read_int64(value, number)) return false;
    // Range check after the 64-bit read: 2147483648 is refused rather than wrapped.
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
        return false;
    out = int32_t(number);
    return true;
}

bool read_uint32(const json& value, uint32_t& out) {
    // Negative numbers are held as signed integers, so -1 fails here before any range check;
    // 4294967296 fails the check below.
    if (!value.is_number_unsigned()) return false;
    auto number = value.get<uint64_t>();
    if (number > std::numeric_limits<uint32_t>::max()) return false;
    out = uint32_t(number);
    return true;
}

bool read_string(const json& value, std::string& out) {
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
}

// Exactly two int32 items, so [1, 2, 3] and [1] are refused. out[0] may be written before the
// second item fails, but read_nullable passes a temporary, so the field is untouched.
bool read_position(const json& value, std::array<int32_t, 2>& out) {
    return value.is_array() && value.size() == 2 && read_int32(value[0], out[0]) &&
           read_int32(value[1], out[1]);
}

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
    if (!read(value, parsed)) return false;
    out = std::move(parsed);
    return true;
}

// False when the value has the wrong type; unknown keys are skipped.
bool read_member(const std::string& key, const json& value, Prefs& prefs) {
    // Keys not in this list read as fine and are dropped, and format_prefs writes only its own
    // table, so an unknown key is gone after the next save.
    if (key == "store") return read_store(value, prefs.store);
    if (key == "cat_hidden") return read_bool(value, prefs.cat_hidden);
    if (key == "cat_pos") return read_nullable(value, prefs.cat_pos, read_position);
    if (key == "goal") return read_nullable(value, prefs.goal, read_int64);
    if (key == "onboarded") return read_bool(value, prefs.onboarded);
    if (key == "swat_on") return read_nullable(value, prefs.swat_on, read_bool);
    if (key == "swat_style") return read_nullable(value, prefs.swat_style, read_string);
    if (key == "sites") return read_nullable(value, prefs.sites, read_strings);
    if (key == "swats") return read_uint32(value, prefs.swats);
    if (key == "keyboard") return read_nullable(value, prefs.keyboard, read_string);
    return true;
}

// Parses strict JSON; refuses what the library would accept silently: a repeated key in any
// object (the library keeps the last one) and nesting beyond max_depth.
json parse_strict(std::string_view text) {
    // One set of seen keys for each object still open: object_start pushes and object_end pops, so
    // the same key may appear in two different objects but not twice in one.
    std::vector<std::set<std::string>> open_objects;
    bool refused = false;
    auto check = [&](int depth, json::parse_event_t event, json& parsed) {
        // Once depth exceeds max_depth or a key repeats, refused stays true, the callback returns
        // false for the rest of the parse and the result is replaced by a discarded value below.
        if (depth > max_depth) refused = true;
        switch (event) {
        case json::parse_event_t::object_start:
            open_objects.emplace_back();
            break;
        case json::parse_event_t::object_end:
            if (!open_objects.empty()) open_objects.pop_back();
            break;
        case json::parse_event_t::key:
            if (open_objects.empty() ||
                !open_objects.back().insert(parsed.get<std::string>()).second)
                refused = true;
            break;
        default:
            break;
        }
        return !refused;
    };
    // allow_exceptions is false, so malformed text yields a discarded value instead of throwing.
    json doc = json::parse(text.data(), text.data() + text.size(), check, false);
    if (refused) return json(json::value_t::discarded);
    return doc;
}

std::string dump_scalar(const json& value) {
    // Compact output; invalid UTF-8 in a string is replaced instead of making dump throw.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

void write_value(std::string& out, const json& value, int level);

void write_indent(std::string& out, int level) {
    out.append(std::size_t(level) * 2, ' ');
}

// One member per line at level + 1; "{}" when empty.
template <typename Members> void write_object(std::string& out, const Members& members, int level) {
    if (members.empty()) {
        out += "{}";
        return;
    }
    // Members is either a json object, whose std::map keeps keys sorted, or format_prefs' span of
    // pairs, which is written in table order.
    out += "{\n";
    bool first = true;
    for (const auto& [key, value] : members) {
        if (!first) out += ",\n";
        first = false;
        write_indent(out, level + 1);
        out += dump_scalar(json(key));
        out += ": ";
        write_value(out, value, level + 1);
    }
    out += '\n';
    write_indent(out, level);
    out += '}';
}

void write_value(std::string& out, const json& value, int level) {
    if (value.is_object()) {
        write_object(out, value.get_ref<const json::object_t&>(), level);
        return;
    }
    // Scalars and empty arrays go out on one line, so an empty list is written as [].
    if (!value.is_array() || value.empty()) {
        out += dump_scalar(value);
        return;
    }
    out += "[\n";
    bool first = true;
    for (const auto& item : value) {
        if (!first) out += ",\n";
        first = false;
        write_indent(out, level + 1);
        write_value(out, item, level + 1);
    }
    out += '\n';
    write_indent(out, level);
    out += ']';
}

template <typename T> json or_null(const std::optional<T>& value) {
    // An empty optional becomes null, which read_nullable reads back as an empty field, so the
    // round trip keeps it empty.
    return value ? json(*value) : json(nullptr);
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is retried; any other error gives nothing, the same as a
        // missing file.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (count == 0) break;
        text.append(buffer, std::size_t(count));
    }
    ::close(fd);
    return text;
}

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure, so a device that accepts nothing cannot keep
        // this loop going forever.
        if (count <= 0) return false;
        text.remove_prefix(std::size_t(count));
    }
    return true;
}

// Makes the rename itself survive a power cut.
void sync_folder(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes name.tmp, flushes it to disk and moves it over name: the file holds either the old or
// the new text whole, never a mix. Any failure stops quietly and leaves name as it was.
void replace_file(const std::filesystem::path& dir, std::string_view name, std::string_view text) {
    std::filesystem::path target = dir / name;
    std::filesystem::path temp = dir / (std::string(name) + std::string(temp_suffix));
    // O_TRUNC clears a temporary left by an earlier failed attempt; mode 0600 makes a new file
    // readable by its owner only.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool written = write_all(fd, text) && ::fsync(fd) == 0;
    // close is checked as well, because a write error can surface there, and then the temporary
    // must not replace the good file.
    if (::close(fd) != 0 || !written) return;
    if (::rename(temp.c_str(), target.c_str()) != 0) return;
    sync_folder(dir);
}

} // namespace

std::optional<Prefs> parse_prefs(std::string_view text) {
    if (text.starts_with(utf8_bom)) return std::nullopt;
    json doc = parse_strict(text);
    // Valid JSON that is not an object, such as [] or 5, is not a settings file.
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    Prefs prefs;
    for (const auto& [key, value] : doc.items())
        if (!read_member(key, value, prefs)) return std::nullopt;
    return prefs;
}

std::string format_prefs(const Prefs& prefs) {
    // The table's order is the file's order; empty optionals are written as null, so every key
    // appears in every file.
    const std::pair<std::string_view, json> members[] = {
        {"store", json(prefs.store)},
        {"cat_hidden", prefs.cat_hidden},
        {"cat_pos", or_null(prefs.cat_pos)},
        {"goal", or_null(prefs.goal)},
        {"onboarded", prefs.onboarded},
        {"swat_on", or_null(prefs.swat_on)},
        {"swat_style", or_null(prefs.swat_style)},
        {"sites", or_null(prefs.sites)},
        {"swats", prefs.swats},
        {"keyboard", or_null(prefs.keyboard)},
    };
    std::string out;
    write_object(out, std::span(members), 0);
    return out;
}

Prefs load_prefs(const std::filesystem::path& dir) {
    try {
        std::optional<std::string> text = read_file(dir / settings_file_name);
        // A file that cannot be opened or read gives defaults and leaves no .invalid copy.
        if (!text) return {};
        if (std::optional<Prefs> prefs = parse_prefs(*text)) return *prefs;
        // Kept aside before any save replaces it, so a typo in a hand edit loses nothing.
        replace_file(dir, std::string(settings_file_name) + std::string(invalid_suffix), *text);
    } catch (...) {
        // Out of memory reading a huge file: defaults, like any unreadable file.
    }
    return {};
}

void write_prefs_file(const std::filesystem::path& dir, const Prefs& prefs) {
    try {
        std::error_code ignored;
        // A folder that cannot be made is ignored here; replace_file then fails to open its
        // temporary and returns quietly.
        std::filesystem::create_directories(dir, ignored);
        replace_file(dir, settings_file_name, format_prefs(prefs));
    } catch (...) {
        // Out of memory while formatting: the previous file stays, as after any failed write.
    }
}
