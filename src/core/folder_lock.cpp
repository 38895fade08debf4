/*
 * Takes an exclusive flock on a lock file in the data folder without waiting. The FolderLock owns
 * the descriptor, and a move leaves -1 behind, so only one owner ever closes it.
 */
#include "core/folder_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
constexpr const char* lock_file_name = "instance.lock";
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::variant<FolderLock, FolderBusy> lock_data_folder(const std::filesystem::path& dir) {
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    int fd = ::open((dir / lock_file_name).c_str(),
                    O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return FolderLock();
    // An interrupted call is retried. EWOULDBLOCK means another process holds the lock; any other
    // error gives a lock that holds nothing.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        if (busy) return FolderBusy{};
        return FolderLock(); // a file system without locks
    }
    return FolderLock(fd);
}
