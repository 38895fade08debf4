#include "update/installer_file.h"

#include "main/app_context.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string reason(const std::string& what, const fs::path& path, int error) {
    return "Could not " + what + " " + path.string() + ": " +
           std::system_category().message(error) + ".";
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

fs::path installer_folder() {
    const char* tmp = std::getenv("TMPDIR");
    fs::path base = (tmp && *tmp == '/') ? fs::path(tmp) : fs::path("/tmp");
    return base / (std::string(app_identifier) + "-" + std::to_string(::geteuid()));
}

std::string installer_name(std::uint32_t build) {
    return "Quillory-setup-" + std::to_string(build) + ".run";
}

std::variant<fs::path, std::string> write_installer(const fs::path& folder, std::uint32_t build,
                                                    std::string_view bytes) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return reason("create the folder", folder, errno);
    Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (dir.fd < 0) return reason("open the folder", folder, errno);
    struct stat info {};
    if (::fstat(dir.fd, &info) != 0) return reason("examine the folder", folder, errno);
    if (info.st_uid != ::geteuid())
        return "The folder " + folder.string() + " belongs to another user.";
    if ((info.st_mode & 07777) != 0700 && ::fchmod(dir.fd, 0700) != 0)
        return reason("restrict to this user the folder", folder, errno);

    std::string name = installer_name(build);
    fs::path path = folder / name;
    if (::unlinkat(dir.fd, name.c_str(), 0) != 0 && errno != ENOENT)
        return reason("replace", path, errno);
    Descriptor file{
        ::openat(dir.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (file.fd < 0) return reason("create", path, errno);
    while (!bytes.empty()) {
        ssize_t written = ::write(file.fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return reason("write", path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return reason("write", path, errno);
    return path;
}
