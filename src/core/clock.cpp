#include "core/clock.h"

#include <algorithm>
#include <ctime>

namespace {

std::chrono::nanoseconds read(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

std::chrono::milliseconds machine_slept() {
    // The boot clock against the monotonic clock read on both sides of it, at the moment between;
    // the closest of a few tries, so that a pause between the readings does not look like a sleep.
    std::chrono::nanoseconds best_gap = std::chrono::nanoseconds::max();
    std::chrono::nanoseconds slept{0};
    for (int attempt = 0; attempt < 5 && best_gap > std::chrono::microseconds(50); ++attempt) {
        std::chrono::nanoseconds before = read(CLOCK_MONOTONIC);
        std::chrono::nanoseconds boot = read(CLOCK_BOOTTIME);
        std::chrono::nanoseconds after = read(CLOCK_MONOTONIC);
        if (after - before < best_gap) {
            best_gap = after - before;
            slept = boot - (before + best_gap / 2);
        }
    }
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(slept));
}
