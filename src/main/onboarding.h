// The first-run tour on the host: its window, its `native` commands, and what its end applies
// before the companion starts.
#pragma once

#include "core/app.h"
#include "shell/shell.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

// How the tour's end starts the companion; the program's is start_companion_worker.
using CompanionStart = std::function<void(App&)>;

// The tour window: 720 x 520, centred, fixed size, the painting line and the page bridge first in
// its page.
shell::WindowSpec onboarding_window();

// Builds the tour window and listens to its close; the error text when it cannot be built.
[[nodiscard]] std::optional<std::string> open_onboarding(App& app);

// Applies the tour once per run: marks it done, copies the five page settings and the guard
// choices of `result` (when given), saves, turns start at login on, closes the tour window and
// starts the companion. Every later call does nothing.
void finish_onboarding(App& app, const std::optional<nlohmann::json>& result);
void finish_onboarding(App& app, const std::optional<nlohmann::json>& result,
                       const CompanionStart& start);

// A close request of the tour window finishes the tour without a result; the close goes on.
void on_onboarding_window_event(App& app, const shell::WindowEvent& event);
void on_onboarding_window_event(App& app, const shell::WindowEvent& event,
                                const CompanionStart& start);

// The tour's result as the page handed it: its JSON, or the text itself when it is not JSON.
nlohmann::json tour_result(const std::string& arg);

// "load" answers the tour's start data, "finish" hands the result to finish_onboarding, "perms"
// answers both permissions granted; anything else answers the empty text.
std::string onboarding_command(App& app, const std::string& cmd, const std::string& arg);
