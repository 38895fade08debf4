// A swat episode: the overlay over the distracting window's monitor on which the cat's arm
// reaches to the tab, the cat page's side of it, and its end.
#pragma once

#include "core/app.h"
#include "core/distraction.h"

#include <chrono>

inline constexpr std::chrono::seconds swat_timeout{20};     // an episode still running then ends
inline constexpr std::chrono::milliseconds tab_bound{1000}; // for the selected tab's rectangle

// The overlay window "walk": the cat window's look, never focused, clicked through.
shell::WindowSpec walk_window(int width, int height);

// Starts an episode on `distraction` and returns once the overlay is up and the cat page has been
// asked for its drawing kit. Every failure ends the response (end_swat, 8 s). A reach for real
// (not `gentle`) that finds no focus session running any more ends calmly at once.
void run_swat(App& app, const Distraction& distraction, bool gentle);

// Ends episode `id` if it is still the one under way: the overlay goes, then the response ends,
// calming the cat and quiet for 3 s when `calm`, else quiet for 8 s. False when it had ended.
bool end_episode(App& app, std::uint64_t id, bool calm);
