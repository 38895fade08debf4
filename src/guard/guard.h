// The guard's watch: while a focus session runs it looks at the window in front every 400 ms and,
// when that is a distraction, starts the cat's response in the style the user chose.
#pragma once

#include "core/app.h"

#include <chrono>

inline constexpr std::chrono::milliseconds guard_poll{400};
inline constexpr std::chrono::milliseconds guard_look{600}; // the warning before the reach
inline constexpr int calm_cooldown_seconds = 3;
inline constexpr int swat_cooldown_seconds = 8;

// Whether the cat page's last `state` says that a focus session is running.
bool guard_active(Shared& shared);

// Commits to a response: sets `swatting` unless a response is committed already, in one hold of
// the guard lock, so the watch and the test swat never both go ahead. False: someone else has.
bool commit_swat(Shared& shared);

// Ends the response in progress (or a committed one that never reached an episode): calms the
// cat first when `calm`, then clears the state and keeps the guard quiet for `cooldown_seconds`.
void end_swat(App& app, bool calm, int cooldown_seconds);

// Ends the response only while episode `id` is the one in progress; true when it did.
bool end_swat_episode(App& app, std::uint64_t id, int cooldown_seconds);

// The timer's state has changed: a reach under way ends calmly once no focus session runs (a
// pause, stop, skip or break), so that nothing is closed for a session that is not running.
void guard_follow_timer(App& app);

// One pass of the watch, its 400 ms sleep first.
void guard_pass(App& app);

// The watch's thread body: passes until the app's workers stop.
void guard_loop(App& app);

// Starts the watch on a thread of its own; nothing without a desktop to watch.
void start_guard(App& app);
