// The pointer watch's record, kept with the app's workers; the watch itself is the cat window's.
#pragma once

#include <atomic>
#include <limits>

struct PointerWatch {
    // Main thread only. The last position seen; NaN at first, so the first poll always counts
    // as a change.
    double last_x = std::numeric_limits<double>::quiet_NaN();
    double last_y = std::numeric_limits<double>::quiet_NaN();
    int unchanged = 0; // polls in a row that found the position unchanged
    // Shared with the thread that reports pointer moves.
    std::atomic<bool> asleep{true}; // no poll is scheduled; a move schedules one
    std::atomic<bool> moved{false}; // a move was reported since the last poll began
};
