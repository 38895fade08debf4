// Where the downloaded installer is written: a folder of this user's alone in the temporary
// folder, which nobody else can have prepared or can change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// $TMPDIR (when absolute, else /tmp) joined with "app.quillory.windows-" and the user's id.
std::filesystem::path installer_folder();

// "Quillory-setup-" + build in decimal + ".run".
std::string installer_name(std::uint32_t build);

// The installer as it downloads: a fresh temporary file in the folder, written piece by piece,
// that takes the installer's name only once kept. Until then no file of that name changes.
class InstallerFile {
  public:
    // Makes `folder` with mode 0700 or, when it exists, requires a folder (not a link) of this
    // user and makes it 0700; removes the parts of earlier downloads that never ended; then
    // creates the temporary file there, never through a link. A description of what failed
    // otherwise.
    static std::variant<std::unique_ptr<InstallerFile>, std::string>
    create(const std::filesystem::path& folder, std::uint32_t build);

    // Removes the temporary file unless it was kept, and the folder when that leaves it empty:
    // a download that failed leaves nothing behind.
    ~InstallerFile();
    InstallerFile(const InstallerFile&) = delete;
    InstallerFile& operator=(const InstallerFile&) = delete;

    // Writes the next piece; a description of the failure.
    std::optional<std::string> append(std::string_view bytes);

    // Flushes the file and renames it over any earlier file of installer_name(build), which it
    // replaces even when that is a link (never followed), and removes the installers of other
    // builds. The path, or what failed.
    std::variant<std::filesystem::path, std::string> keep();

  private:
    InstallerFile(std::filesystem::path folder, int folder_fd, std::string name, std::string temp,
                  int fd)
        : folder_(std::move(folder)), folder_fd_(folder_fd), name_(std::move(name)),
          temp_(std::move(temp)), fd_(fd) {}

    std::filesystem::path folder_;
    int folder_fd_;
    std::string name_; // the installer's name
    std::string temp_; // the temporary file's name, in the same folder
    int fd_;
    bool kept_ = false;
};
