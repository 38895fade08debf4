// The application handle every handler, window event and worker thread holds.
#pragma once

#include "main/shared.h"
#include "shell/shell.h"

#include <memory>
#include <string>
#include <vector>

struct App {
    shell::Shell& shell;
    std::vector<std::string> args;  // the whole command line, program path included
    std::unique_ptr<Shared> shared; // created once by set-up, before any window or worker

    bool has_arg(const std::string& flag) const {
        for (const auto& arg : args)
            if (arg == flag) return true;
        return false;
    }
};
