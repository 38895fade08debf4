// The pointer watch: follows the pointer on the main loop and tells the cat page where it is
// (`look`). Pointer moves wake it; it polls while the pointer moves and sleeps once it rests, so
// a still pointer costs nothing.
#pragma once

#include "core/page_calls.h"
#include "core/pointer_watch_state.h"
#include "shell/shell.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <optional>
#include <string>

struct App;

inline constexpr std::chrono::milliseconds look_fast_interval{33};
inline constexpr int look_fast_polls = 20; // unchanged polls in a row before the watch sleeps

// How long to rest before the next poll; nothing once the pointer has rested long enough, or
// there is nothing to look at: the watch then sleeps until it is woken.
std::optional<std::chrono::milliseconds> look_pause(const PointerWatch& watch);

// The page call for the pointer at `pointer` and the cat window at `window` with outer size
// `size` and scale `scale` (all physical), `monitor` the one under the pointer if any. Nothing
// when a zero scale or monitor size leaves no number to tell.
std::optional<PageCall> look_call(shell::Point pointer, shell::Point window, shell::Size size,
                                  double scale, const std::optional<shell::Monitor>& monitor);

// One poll: a `look` call when the pointer has moved and the cat is shown and not lying across
// the screen. While there is nothing to look at (the cat hidden, lying across the screen or not
// there) the watch is ready to sleep and keeps the last position.
void poll_pointer(App& app, PointerWatch& watch);

// Starts the pointer watch on the shell's main-loop timer: a poll, then a rest of `look_pause`,
// until the pointer rests.
void start_pointer_watch(App& app);

// From any thread, at once: the pointer moved, or the cat has something to look at again. Wakes
// a sleeping watch; nothing more while it is awake.
void wake_pointer_watch(App& app);
