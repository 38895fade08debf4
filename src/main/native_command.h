// The `native` command: what a call does depends on the calling window, then on `cmd`; every
// call answers a text, the empty one when the window has no such command.
#pragma once

#include "core/app.h"

#include <string>

std::string native_command(App& app, const std::string& cmd, const std::string& arg,
                           const std::string& window);
