// The overlay's stage messages (`walk`) and the cat page's drawing kit (`walk_kit`), and the
// tap itself: Ctrl+W on the tab, or minimising the app, and counting the swat.
#pragma once

#include "core/app.h"
#include "core/distraction.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

// How often the payload is handed to the overlay until its page has taken it.
inline constexpr std::chrono::milliseconds payload_retry{100};

// How long the paw lies on the tab, seen, before the tab goes: the tap's own length at normal
// speed. A loaded machine can hold back the overlay's frames until the page has already said
// "hit", and the close would then come with the paw's first frame.
inline constexpr std::chrono::milliseconds paw_dwell{120};

// On the main thread, as the bridge hands them over; ignored while no episode runs. "hit" taps
// once the overlay's drawing has shown the paw on the tab for `paw_dwell` (the frames may come to
// the screen later than the page's messages), never before, and not at all when the reach ends
// first. "done" ends the episode, or, while a tap is still under way, lets that tap end it once it
// has finished.
void handle_walk(App& app, const nlohmann::json& msg);
void handle_walk_kit(App& app, const nlohmann::json& kit);

// The overlay of episode `id` has put the arm at rest, as its page drew it, on screen: the page
// has the payload, and the reach starts now, so that the tap and its Ctrl+W always come after
// the user could see the arm set off. Nothing once that episode has ended.
void overlay_drawn(App& app, std::uint64_t id);

// After the "hit" of episode `id`, the overlay's drawing shows the paw on the tab: the tap acts
// `paw_dwell` later. Nothing once that episode has ended.
void paw_drawn(App& app, std::uint64_t id);

// The paw of episode `id` lands: unless `gentle`, closes the tab or minimises the app, and counts
// the swat. It acts only while that episode is under way and a focus session runs at that very
// moment (else the episode ends calmly); the keys go out only while the same window still shows a
// distraction, has the focus and no modifier key is held, checked again after every slow look.
// May block on the desktop: call it off the main thread.
void strike(App& app, std::uint64_t id, const Distraction& distraction, bool gentle);
