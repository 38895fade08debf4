// The pointer watch: polls the pointer on the main loop and tells the cat page where it is
// (`look`), fast while it moves and slower once it rests.
#pragma once

#include "main/app.h"

#include <chrono>
#include <limits>
#include <optional>
#include <string>

inline constexpr std::chrono::milliseconds look_fast_interval{33};
inline constexpr std::chrono::milliseconds look_slow_interval{100};
inline constexpr int look_fast_polls = 20; // at the fast interval after a change

struct PointerWatch {
    // The last position seen; NaN at first, so the first poll always counts as a change.
    double last_x = std::numeric_limits<double>::quiet_NaN();
    double last_y = std::numeric_limits<double>::quiet_NaN();
    int unchanged = 0; // polls in a row that found the position unchanged
};

// How long to rest before the next poll.
std::chrono::milliseconds look_pause(const PointerWatch& watch);

// The page call for the pointer at `pointer` and the cat window at `window` with outer size
// `size` and scale `scale` (all physical), `monitor` the one under the pointer if any. Nothing
// when a zero scale or monitor size leaves no number to tell.
std::optional<std::string> look_call(shell::Point pointer, shell::Point window, shell::Size size,
                                     double scale, const std::optional<shell::Monitor>& monitor);

// One poll: a `look` call when the pointer has moved and the cat is shown and not lying across
// the screen. While there is nothing to look at (the cat hidden, lying across the screen or not
// there) the watch rests at the slow rhythm and keeps the last position.
void poll_pointer(App& app, PointerWatch& watch);

// Starts the pointer watch on the shell's main-loop timer: a poll, then a rest of `look_pause`,
// for as long as the shell runs.
void start_pointer_watch(App& app);
