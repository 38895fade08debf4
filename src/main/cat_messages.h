// What the host does with the cat page's messages on the `wt` command.
#pragma once

#include "core/app.h"

#include <nlohmann/json.hpp>

#include <string>

void handle_wt(App& app, const nlohmann::json& msg, const std::string& window);
