// The guard's record in Shared, behind swat_lock.
#pragma once

#include "core/distraction.h"
#include "shell/shell.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>

// One reach across the desktop, from run_swat to its end.
struct SwatEpisode {
    std::uint64_t id = 0; // tells an episode's time-out from a later episode's
    Distraction distraction;
    bool gentle = false;    // the test swat: closes and counts nothing
    nlohmann::json payload; // the overlay's WALK.go argument; "kit" filled in when it comes
    bool started = false;   // the overlay has drawn the arm: its page has the payload
    int taps = 0;           // taps handed to a worker and not yet finished
    bool done = false;      // the overlay said "done" while a tap was still under way
    // Where the paw shows once on the tab, in the overlay's pixels; none when off the overlay.
    std::optional<shell::Rect> paw_spot;
};

struct SwatState {
    std::optional<SwatEpisode> episode;
    // No new response starts before it; at creation it lies in the past, so the first poll acts.
    std::chrono::steady_clock::time_point cooldown_until;
    // From the moment the guard commits to a response until end_swat.
    bool swatting = false;
    std::uint64_t episodes = 0; // how many were started; the next one's id
};
