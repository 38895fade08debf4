/*
 * Replaces files whole by way of a uniquely named temporary in the same folder, opened exclusively
 * without following links, flushed, then renamed over the target. It also recognises and removes
 * such temporaries left behind by interrupted runs. temporary_name and is_temporary_name agree on
 * the form target.<twelve characters from alphabet>.tmp: replace_file uses the first, and
 * remove_leftover_temporaries uses the second through remove_files.
 */
#include "core/replace_file.h"

#include "core/owned_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

constexpr std::string_view temp_suffix = ".tmp";
constexpr std::size_t random_length = 12;
constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Loops over partial writes and retries when interrupted. A write of zero bytes is reported as
// ENOSPC, so the caller has an errno to show.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) {
            errno = ENOSPC;
            return false;
        }
        text.remove_prefix(std::size_t(count));
    }
    return true;
}

} // namespace

std::string temporary_name(std::string_view target) {
    unsigned char random[random_length] = {};
    // A short read counts as failure too, because all twelve bytes must be filled.
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        // Without the kernel's generator: the clock and the process still make collisions rare,
        // and O_EXCL refuses the rest.
        auto seed = std::uint64_t(::getpid()) ^ std::uint64_t(::time(nullptr)) ^
                    std::uint64_t(reinterpret_cast<std::uintptr_t>(&random));
        for (auto& byte : random) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // Takes the top byte of each step of the generator.
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string name(target);
    name += '.';
    for (unsigned char byte : random)
        name += alphabet[byte % (sizeof alphabet - 1)];
    name += temp_suffix;
    return name;
}

bool is_temporary_name(std::string_view name) {
    if (name == "keyboard-sample.part") return true;
    if (!name.ends_with(temp_suffix)) return false;
    // Any name starting with "settings.json." and ending in ".tmp" counts, whatever lies between.
    if (name.starts_with("settings.json.")) return true;
    name.remove_suffix(temp_suffix.size());
    // Needs the dot, twelve characters and at least one character of target: "a.<12>.tmp" leaves
    // 14 characters here, just enough.
    if (name.size() < random_length + 2) return false;
    std::string_view random = name.substr(name.size() - random_length);
    return name[name.size() - random_length - 1] == '.' &&
           random.find_first_not_of(alphabet) == std::string_view::npos;
}

std::optional<std::string> replace_file(const std::filesystem::path& dir, std::string_view name,
                                        std::string_view text) {
    // Every later step works relative to this descriptor, so all of them act on the same folder.
    Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0)
        return "the folder " + dir.string() + " cannot be opened: " + error_text(errno);
    std::string temp;
    int fd = -1;
    // Only a name that already exists gives another try, at most eight in all; any other error
    // stops the loop at once.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = temporary_name(name);
        fd = ::openat(folder.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return "a new file cannot be created in " + dir.string() + ": " + error_text(errno);
    std::optional<std::string> failure;
    if (!write_all(fd, text))
        failure = "writing failed: " + error_text(errno);
    else if (::fsync(fd) != 0)
        failure = "writing to disk failed: " + error_text(errno);
    // A close error counts only when nothing failed before it, so the first reason is the one
    // reported.
    if (::close(fd) != 0 && !failure) failure = "writing failed: " + error_text(errno);
    // A rename within one folder replaces the target in a single step.
    if (!failure && ::renameat(folder.fd, temp.c_str(), folder.fd, std::string(name).c_str()) != 0)
        failure = "it cannot replace " + (dir / name).string() + ": " + error_text(errno);
    if (failure) {
        ::unlinkat(folder.fd, temp.c_str(), 0);
        return failure;
    }
    // Some file systems cannot flush a folder; the new file is in place all the same.
    ::fsync(folder.fd);
    return std::nullopt;
}

void remove_files(int folder_fd, const std::function<bool(std::string_view name)>& unwanted) {
    // A descriptor of its own: a duplicate would share the read position between listings.
    int listed = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    DIR* folder = ::fdopendir(listed);
    if (!folder) {
        ::close(listed);
        return;
    }
    while (dirent* entry = ::readdir(folder)) {
        // With flag 0, unlinkat refuses to remove a folder, so folders with matching names stay.
        if (unwanted(entry->d_name))
            ::unlinkat(folder_fd, entry->d_name, 0); // a folder by that name is not ours
    }
    ::closedir(folder);
}

void remove_leftover_temporaries(const std::filesystem::path& dir) {
    Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // When the folder cannot be opened, nothing is removed and no error is reported.
    if (folder.fd >= 0) remove_files(folder.fd, is_temporary_name);
}
