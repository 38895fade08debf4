// The overlay's stage messages (`walk`) and the cat page's drawing kit (`walk_kit`), and the
// tap itself: Ctrl+W on the tab, or minimising the app, and counting the swat.
#pragma once

#include "guard/distraction.h"
#include "main/app.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

// How often the payload is handed to the overlay until its page has taken it.
inline constexpr std::chrono::milliseconds payload_retry{100};

// On the main thread, as the bridge hands them over; ignored while no episode runs.
void handle_walk(App& app, const nlohmann::json& msg);
void handle_walk_kit(App& app, const nlohmann::json& kit);

// The paw lands: unless `gentle`, closes the tab (only while the same window still shows a
// distraction in front and no modifier key is held, so the keys close nothing else) or minimises
// the app, and counts the swat. May block on the desktop: call it off the main thread.
void strike(App& app, const Distraction& distraction, bool gentle);
