// "--help" and "--version": answered at once, before the program starts anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Every option the program takes, with what it does.
std::string help_text();

// The product's name and version, as one line.
std::string version_text();

// The text to print instead of starting when an argument after the program path is exactly
// "--help" or "--version" (the first of them wins); nothing otherwise.
std::optional<std::string> answer_without_starting(const std::vector<std::string>& args);
