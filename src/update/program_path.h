// Where the running program's file is: what start at login and the update's restart start.
#pragma once

#include <filesystem>
#include <string>

// The path `link_text` names, read from the link to the running program's file; `running` is a
// path to that file itself (the link, which reaches the file even after it was deleted). A file
// replaced while it runs (an upgrade) reads "<path> (deleted)": the path is then the one without
// that suffix, where its successor now stands. Empty when no file stands at the path.
std::string program_path_from(const std::string& link_text, const std::filesystem::path& running);

// The running program's own path, from /proc/self/exe; empty when it cannot be found.
std::string own_program_path();

// Where the release installer (tools/installer.sh.in) puts the program: $HOME/.local/bin/quillory,
// whatever path this one runs from. Empty when HOME names no absolute folder, which the
// installer refuses.
std::string installed_program_path();
