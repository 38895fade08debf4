// Where the downloaded installer is written: a folder of this user's alone in the temporary
// folder, which nobody else can have prepared or can change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

// $TMPDIR (when absolute, else /tmp) joined with "app.quillory.windows-" and the user's id.
std::filesystem::path installer_folder();

// "Quillory-setup-" + build in decimal + ".run".
std::string installer_name(std::uint32_t build);

// Writes `bytes` to `folder`/installer_name(build) and gives the file's path, or a description of
// what failed. The folder is made with mode 0700 or, when it exists, must be a folder (not a
// link) of this user, and is made 0700; the file replaces any earlier one of the name and is
// created anew, never through a link.
std::variant<std::filesystem::path, std::string>
write_installer(const std::filesystem::path& folder, std::uint32_t build, std::string_view bytes);
