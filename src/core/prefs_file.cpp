// settings.json on disk: a bounded, non-blocking read that keeps a bad file aside, and a write
// that replaces the file whole through a temporary file no one else can have prepared.
#include "core/prefs.h"

#include "core/bounded_read.h"
#include "core/owned_fd.h"
#include "core/replace_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* settings_file_name = "settings.json";
constexpr const char* invalid_file_name = "settings.json.invalid";

// Moves the unusable file out of the way of the next save.
std::optional<std::string> move_aside(const std::filesystem::path& dir) {
    if (::rename((dir / settings_file_name).c_str(), (dir / invalid_file_name).c_str()) != 0)
        return error_text(errno);
    Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) ::fsync(folder.fd);
    return std::nullopt;
}

} // namespace

LoadedPrefs read_prefs_file(const std::filesystem::path& dir) {
    LoadedPrefs loaded;
    try {
        FileRead file = read_bounded(dir / settings_file_name, max_settings_bytes);
        if (file.kind == FileRead::Missing) return loaded;
        if (file.kind == FileRead::Read) {
            if (std::optional<Prefs> prefs = parse_prefs(file.text)) {
                loaded.prefs = std::move(*prefs);
                return loaded;
            }
            // Copied aside before any save replaces it, so a typo in a hand edit loses nothing.
            if (auto error = replace_file(dir, invalid_file_name, file.text))
                loaded.keep_file = "it is not valid, and a copy cannot be kept (" + *error + ")";
            return loaded;
        }
        if (auto error = move_aside(dir))
            loaded.keep_file = file.reason + ", and it cannot be moved aside (" + *error + ")";
    } catch (...) {
        // Out of memory: nothing is known of the file, so nothing may replace it.
        loaded = {};
        loaded.keep_file = "there is not enough memory to read it";
    }
    return loaded;
}

Prefs load_prefs(const std::filesystem::path& dir) {
    return read_prefs_file(dir).prefs;
}

std::optional<std::string> write_prefs_file(const std::filesystem::path& dir, const Prefs& prefs) {
    try {
        return write_settings_text(dir, format_prefs(prefs));
    } catch (const std::exception& error) {
        // Out of memory while formatting: the previous file stays, as after any failed write.
        return std::string("it cannot be prepared: ") + error.what();
    }
}

std::optional<std::string> write_settings_text(const std::filesystem::path& dir,
                                               std::string_view text) {
    try {
        std::error_code ignored;
        std::filesystem::create_directories(dir, ignored);
        return replace_file(dir, settings_file_name, text);
    } catch (const std::exception& error) {
        return std::string("it cannot be written: ") + error.what();
    }
}
