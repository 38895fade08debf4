/*
 * Reads a whole small file into memory only when it is a regular file within a size bound, and
 * sorts the outcome into missing, read, or refused with a reason.
 */
#include "core/bounded_read.h"

#include "core/owned_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// A bound of 1 << 20 reads as "1 MiB", and a bound of 1000 as "1000 bytes".
std::string larger_than(std::size_t bound) {
    constexpr std::size_t mib = std::size_t(1) << 20;
    if (bound % mib == 0) return "it is larger than " + std::to_string(bound / mib) + " MiB";
    return "it is larger than " + std::to_string(bound) + " bytes";
}

} // namespace

FileRead read_bounded(const std::filesystem::path& path, std::size_t bound) {
    Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) {
        int error = errno;
        // ENOTDIR also counts as missing, because a path running through a regular file cannot
        // name anything.
        if (error == ENOENT || error == ENOTDIR) return {FileRead::Missing, {}, {}};
        return {FileRead::Refused, {}, error_text(error)};
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return {FileRead::Refused, {}, error_text(errno)};
    if (!S_ISREG(info.st_mode)) return {FileRead::Refused, {}, "it is not a regular file"};
    if (std::uint64_t(info.st_size) > bound) return {FileRead::Refused, {}, larger_than(bound)};
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(file.fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return {FileRead::Refused, {}, error_text(errno)};
        if (count == 0) break;
        // Checked again while reading because st_size may not match what read returns, as with a
        // file that is still growing.
        if (text.size() + std::size_t(count) > bound)
            return {FileRead::Refused, {}, larger_than(bound)};
        text.append(buffer, std::size_t(count));
    }
    return {FileRead::Read, std::move(text), {}};
}
