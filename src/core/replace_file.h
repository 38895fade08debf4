// Replacing a file whole: a fresh temporary file beside it, flushed to disk, renamed over it. A
// reader sees the old file or the new one, never a mix, and nothing planted in the folder (a link
// at a name the writer might use) is ever followed or reused.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A name for a temporary of `target` that no earlier run or other program can have prepared:
// target + "." + twelve random letters and digits + ".tmp".
std::string temporary_name(std::string_view target);

// Whether `name` is one a temporary of some file in the folder had: made by temporary_name, or
// one of the fixed names older builds wrote through ("settings.json.tmp", "keyboard-sample.part").
bool is_temporary_name(std::string_view name);

// Writes `text` to a fresh temporary file in `dir` (created exclusively, mode 0600, no link
// followed), flushes it, renames it over `name` and flushes the folder. Returns the reason on
// failure; the old file is then as it was and no temporary file remains.
std::optional<std::string> replace_file(const std::filesystem::path& dir, std::string_view name,
                                        std::string_view text);

// Removes the files of the folder open at `folder_fd` whose names `unwanted` picks; folders of such
// names are left alone. Call only while nothing else writes into the folder.
void remove_files(int folder_fd, const std::function<bool(std::string_view name)>& unwanted);

// Removes the temporary files (is_temporary_name) that writes interrupted in earlier runs left in
// `dir` (remove_files). Call only while no write into `dir` runs (for the data folder: holding its
// lock, before anything is saved).
void remove_leftover_temporaries(const std::filesystem::path& dir);
