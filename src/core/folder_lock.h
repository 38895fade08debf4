// The data folder's lock: one running Quillory per folder, also across sessions on separate
// buses, which the single-instance hand-over cannot see.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

// Holds an advisory lock (flock) on the lock file in the data folder until it is destroyed; the
// kernel drops it when the process ends, however it ends, so a dead process never blocks.
class FolderLock {
  public:
    FolderLock() = default;
    explicit FolderLock(int fd) : fd_(fd) {}
    FolderLock(FolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Another process holds the folder's lock.
struct FolderBusy {};

// Creates the folder when missing and takes its lock. A folder where the lock file cannot be
// made (read-only, no such place) gives a FolderLock that holds nothing: nothing can be saved
// there either, and the program still starts.
std::variant<FolderLock, FolderBusy> lock_data_folder(const std::filesystem::path& dir);
