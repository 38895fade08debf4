#include "update/autostart.h"

#include "core/app.h"
#include "core/app_context.h"
#include "core/bounded_read.h"
#include "core/folders.h"
#include "core/message_box.h"
#include "core/replace_file.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Far more than any entry of ours or a desktop's settings tool holds.
constexpr std::size_t max_entry_bytes = 64 * 1024;

// One read-and-write of the entry at a time: the switch's flip, the start's rewrite and the
// tour's end each read the entry and act on what they read.
std::mutex entry_lock;

bool is_utf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump(); // refuses bytes that are not UTF-8
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

// One argument of an Exec value. Inside double quotes the launcher takes `"`, `` ` ``, `$` and
// `\` only after a backslash; the value is then a desktop-entry string, whose own escaping
// doubles every backslash. A literal percent sign is written twice so that it is never read as a
// field code.
std::string exec_argument(const std::string& text) {
    std::string value = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$') {
            value += "\\\\";
            value += c;
        } else if (c == '\\') {
            value += "\\\\\\\\";
        } else if (c == '%') {
            value += "%%";
        } else {
            value += c;
        }
    }
    return value + "\"";
}

std::string trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// Tells the user, once per run, that the program's path cannot go into the entry.
void tell_refused(App& app) {
    if (!app.shared->autostart_refusal_told.exchange(true))
        show_message_box(app, autostart_path_refused);
}

void write_or_tell(App& app, bool on, const std::string& program) {
    if (write_autostart(on, program)) tell_refused(app);
}

} // namespace

std::optional<fs::path> autostart_entry_path() {
    auto config = resolve_config_home();
    if (!config) return std::nullopt;
    return *config / "autostart" / (std::string(app_identifier) + ".desktop");
}

std::optional<std::string> autostart_exec_value(const std::string& program) {
    for (char c : program) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return std::nullopt;
    }
    if (!is_utf8(program)) return std::nullopt;
    const std::string arguments = " --autostart";
    // Launchers look the Exec value's first word up as a program before they trust the entry,
    // and do so before "%%" becomes "%": the shell, not the path, comes first then.
    if (program.find('%') != std::string::npos)
        return "/bin/sh -c " + exec_argument("exec \"$0\" \"$@\"") + " " + exec_argument(program) +
               arguments;
    return exec_argument(program) + arguments;
}

bool entry_is_on(std::string_view text) {
    bool in_main_group = false;
    bool on = true;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.starts_with('[')) {
            in_main_group = trimmed(line) == "[Desktop Entry]";
            continue;
        }
        auto equals = line.find('=');
        if (!in_main_group || line.starts_with('#') || equals == std::string_view::npos) continue;
        // Booleans as the desktops' own reader takes them; the last of two equal keys holds.
        std::string key = trimmed(line.substr(0, equals));
        std::string value = trimmed(line.substr(equals + 1));
        if (key == "Hidden" && (value == "true" || value == "1")) on = false;
        if (key == "Hidden" && (value == "false" || value == "0")) on = true;
        if (key == "X-GNOME-Autostart-enabled" && (value == "false" || value == "0")) on = false;
        if (key == "X-GNOME-Autostart-enabled" && (value == "true" || value == "1")) on = true;
    }
    return on;
}

bool autostart_enabled() {
    auto path = autostart_entry_path();
    if (!path) return false;
    // Missing, not a regular file, too large or unreadable: off.
    FileRead entry = read_bounded(*path, max_entry_bytes);
    return entry.kind == FileRead::Read && entry_is_on(entry.text);
}

std::optional<std::string> write_autostart(bool on, const std::string& program) {
    auto path = autostart_entry_path();
    if (!path) return std::nullopt;
    std::error_code error;
    if (!on) {
        fs::remove(*path, error);
        return std::nullopt;
    }
    if (program.empty()) return std::nullopt; // not known: nothing to write
    auto exec = autostart_exec_value(program);
    if (!exec) return std::string(autostart_path_refused);
    fs::create_directories(path->parent_path(), error);
    if (error) return std::nullopt;
    // A failed write is ignored, as the entry's real state shows at the panel's next drawing.
    (void)replace_file(path->parent_path(), path->filename().string(),
                       "[Desktop Entry]\nType=Application\nName=Quillory\nExec=" + *exec +
                           "\nTerminal=false\n");
    return std::nullopt;
}

void set_autostart(App& app, bool on, const std::string& program) {
    std::lock_guard lock(entry_lock);
    write_or_tell(app, on, program);
}

void toggle_autostart(App& app, const std::string& program) {
    std::lock_guard lock(entry_lock);
    write_or_tell(app, !autostart_enabled(), program);
}

void refresh_autostart(App& app, const std::string& program) {
    std::lock_guard lock(entry_lock);
    if (autostart_enabled()) write_or_tell(app, true, program);
}
