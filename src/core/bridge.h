// The page bridge: the script that gives every page its message handlers, the dispatch of the
// commands they send, and `page_call`, with which every call into a page is written (each one is
// in main/page_calls.h).
#pragma once

#include "core/app.h"
#include "shell/runner.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

// The handlers behind the five commands. A missing handler accepts its command and does nothing
// (`native` then answers the empty text).
struct BridgeHandlers {
    std::function<void(App&, const nlohmann::json& msg, const std::string& window)> wt;
    std::function<void(App&, const nlohmann::json& msg)> walk;
    std::function<void(App&, const nlohmann::json& kit)> walk_kit;
    std::function<void(App&, const nlohmann::json& msg)> panel;
    std::function<std::string(App&, const std::string& cmd, const std::string& arg,
                              const std::string& window)>
        native;
};

// Runs first in every window's top-level page.
const std::string& bridge_script();

// Decodes an invocation and runs its handler: `wt`, `walk` and `walk_kit` at once on the calling
// (main) thread, `panel` and `native` as tasks on the app's task queue. Refuses unknown commands,
// malformed arguments, and tasks the full queue cannot take.
void handle_invoke(App& app, const BridgeHandlers& handlers, const shell::Invocation& invocation,
                   const shell::Reply& reply);

// The one way to write a call into a page: `function` with each element of `args` as a JSON
// value, so that no text from a page or a file is ever read as script.
std::string page_call(const std::string& function, const std::vector<nlohmann::json>& args);
