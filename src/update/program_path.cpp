/*
 * Finds the path of the running program's file from the /proc/self/exe link, accepting a path only
 * when a regular file stands there. Text naming the very file that runs (same device and inode) is
 * kept as it is. Otherwise a " (deleted)" suffix is cut off, so an upgraded program points to its
 * successor. installed_program_path builds its path from HOME alone.
 */
#include "update/program_path.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace {

bool regular_file(const std::string& path, struct stat& info) {
    // stat follows links, so a link to a regular file counts. An empty path is refused before any
    // call.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string program_path_from(const std::string& link_text, const std::filesystem::path& running) {
    struct stat at_path {};
    struct stat itself {};
    bool found = regular_file(link_text, at_path);
    // A path that really names the running file stays as it is, whatever its name ends with.
    if (found && ::stat(running.c_str(), &itself) == 0 && at_path.st_dev == itself.st_dev &&
        at_path.st_ino == itself.st_ino)
        return link_text;
    // "/opt/q/quillory (deleted)" becomes "/opt/q/quillory", returned only if a regular file
    // stands there now.
    constexpr std::string_view deleted = " (deleted)";
    if (std::string_view(link_text).ends_with(deleted)) {
        std::string successor = link_text.substr(0, link_text.size() - deleted.size());
        return regular_file(successor, at_path) ? successor : std::string();
    }
    // Any other regular file at the path still counts; no file gives empty.
    return found ? link_text : std::string();
}

std::string own_program_path() {
    std::error_code error;
    auto link = std::filesystem::read_symlink("/proc/self/exe", error);
    // The link itself is passed as `running`, so stat through it reaches the file that runs.
    return error ? std::string() : program_path_from(link.string(), "/proc/self/exe");
}

std::string installed_program_path() {
    const char* home = std::getenv("HOME");
    // An unset or relative HOME gives empty rather than a path relative to the current folder.
    if (!home || *home != '/') return {};
    return (std::filesystem::path(home) / ".local" / "bin" / "quillory").string();
}
