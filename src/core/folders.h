// Where the program keeps its files.
#pragma once

#include <filesystem>
#include <optional>

// $XDG_CONFIG_HOME, or ~/.config; nothing when neither can be resolved.
std::optional<std::filesystem::path> resolve_config_home();

// The data folder: $XDG_CONFIG_HOME (or ~/.config) joined with the program's identifier.
// Nothing when neither can be resolved.
std::optional<std::filesystem::path> resolve_data_dir();
