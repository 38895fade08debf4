/*
 * Creates, fills and publishes the downloaded installer in a per-user folder under $TMPDIR, or
 * under /tmp when that is unset or not absolute. create checks that the folder is this user's with
 * mode 0700, clears leftover temporaries and opens a fresh temporary file. append writes into it.
 * keep syncs it, closes it and renames it to its final name, then removes other builds'
 * installers. An InstallerFile that was never kept removes its temporary, and the folder when it
 * is empty, on destruction.
 */
#include "update/installer_file.h"

#include "core/app_context.h"
#include "core/owned_fd.h"
#include "core/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {

std::string reason(const std::string& what, const fs::path& path, int error) {
    return "Could not " + what + " " + path.string() + ": " + error_text(error) + ".";
}

bool is_installer_name(std::string_view name) {
    return name.starts_with("Quillory-setup-") && name.ends_with(".run");
}

} // namespace

fs::path installer_folder() {
    const char* tmp = std::getenv("TMPDIR");
    fs::path base = (tmp && *tmp == '/') ? fs::path(tmp) : fs::path("/tmp");
    // Example: with TMPDIR unset and effective uid 1000, the folder is /tmp/ followed by
    // app_identifier, "-" and "1000".
    return base / (std::string(app_identifier) + "-" + std::to_string(::geteuid()));
}

std::string installer_name(std::uint32_t build) {
    return "Quillory-setup-" + std::to_string(build) + ".run";
}

std::variant<std::unique_ptr<InstallerFile>, std::string>
InstallerFile::create(const fs::path& folder, std::uint32_t build) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return reason("create the folder", folder, errno);
    // O_NOFOLLOW refuses a symbolic link in the folder's place. The checks below use this
    // descriptor, so they concern the same folder the file is made in.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0) return reason("open the folder", folder, errno);
    struct stat info {};
    if (::fstat(dir.fd, &info) != 0) return reason("examine the folder", folder, errno);
    if (info.st_uid != ::geteuid())
        return "The folder " + folder.string() + " belongs to another user.";
    // Example: this user's folder with mode 0755 is narrowed to 0700; one that is already 0700 is
    // left alone.
    if ((info.st_mode & 07777) != 0700 && ::fchmod(dir.fd, 0700) != 0)
        return reason("restrict to this user the folder", folder, errno);
    // The parts of downloads that Quit, a signal or a crash ended.
    remove_files(dir.fd, is_temporary_name);

    std::string name = installer_name(build);
    std::string temp;
    Fd file(-1);
    // Up to 8 names are tried. Only EEXIST moves on to another; any other error stops at once.
    for (int attempt = 0; attempt < 8 && file.fd < 0; ++attempt) {
        temp = temporary_name(name);
        file.fd = ::openat(dir.fd, temp.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file.fd < 0 && errno != EEXIST) break;
    }
    if (file.fd < 0) return reason("create", folder / name, errno);
    return std::unique_ptr<InstallerFile>(
        new InstallerFile(folder, dir.release(), std::move(name), std::move(temp), file.release()));
}

InstallerFile::~InstallerFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) {
        ::unlinkat(folder_fd_, temp_.c_str(), 0);
        ::rmdir(folder_.c_str()); // only when nothing else is in it
    }
    ::close(folder_fd_);
}

std::optional<std::string> InstallerFile::append(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes is reported as ENOSPC, so the loop cannot repeat forever.
        if (written <= 0) return reason("write", folder_ / name_, written < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

std::variant<fs::path, std::string> InstallerFile::keep() {
    fs::path path = folder_ / name_;
    int fd = fd_;
    // fd_ is cleared first, so the destructor never closes it a second time.
    fd_ = -1;
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return reason("write", path, error);
    }
    if (::close(fd) != 0) return reason("write", path, errno);
    if (::renameat(folder_fd_, temp_.c_str(), folder_fd_, name_.c_str()) != 0)
        return reason("replace", path, errno);
    // From here on the destructor leaves the file; a failed rename before this still removes the
    // temporary.
    kept_ = true;
    // Installers of other builds that were never run: the hand-over removes the one it runs.
    remove_files(folder_fd_, [this](std::string_view name) {
        return is_installer_name(name) && name != name_;
    });
    return path;
}
