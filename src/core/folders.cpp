/*
 * Finds the data folder from the environment: XDG_CONFIG_HOME, else HOME joined with .config. A
 * variable counts only when it starts with '/', so an empty or relative value falls through.
 */
#include "core/folders.h"

#include "core/app_context.h"

#include <cstdlib>

std::optional<std::filesystem::path> resolve_config_home() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::filesystem::path(config);
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".config";
    return std::nullopt;
}

std::optional<std::filesystem::path> resolve_data_dir() {
    auto base = resolve_config_home();
    if (!base) return std::nullopt;
    return *base / app_identifier;
}
