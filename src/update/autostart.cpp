#include "update/autostart.h"

#include "main/app_context.h"
#include "main/startup.h"
#include "update/handover.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

std::optional<fs::path> autostart_entry_path() {
    auto config = resolve_config_home();
    if (!config) return std::nullopt;
    return *config / "autostart" / (std::string(app_identifier) + ".desktop");
}

std::optional<std::string> autostart_exec_value(const std::string& program) {
    // Inside double quotes the launcher takes `"`, `` ` ``, `$` and `\` only after a backslash;
    // the value is then a desktop-entry string, whose own escaping doubles every backslash. A
    // literal percent sign is written twice so that it is never read as a field code.
    std::string value = "\"";
    for (char c : program) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return std::nullopt;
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
    value += "\" --autostart";
    return value;
}

bool autostart_enabled() {
    auto path = autostart_entry_path();
    if (!path) return false;
    std::error_code error;
    if (!fs::is_regular_file(*path, error)) return false;
    std::ifstream entry(*path);
    return entry.good();
}

void set_autostart(bool on) {
    auto path = autostart_entry_path();
    if (!path) return;
    std::error_code error;
    if (!on) {
        fs::remove(*path, error);
        return;
    }
    std::string program = own_program_path();
    if (program.empty()) return;
    auto exec = autostart_exec_value(program);
    if (!exec) return;
    fs::create_directories(path->parent_path(), error);
    if (error) return;
    // Written beside the entry and renamed over it, so a session never reads half an entry.
    fs::path temporary = *path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\nType=Application\nName=Quillory\nExec=" << *exec
            << "\nTerminal=false\n";
        out.flush();
        if (!out) {
            fs::remove(temporary, error);
            return;
        }
    }
    fs::rename(temporary, *path, error);
    if (error) fs::remove(temporary, error);
}
