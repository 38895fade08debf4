// The clocks the host reads: the monotonic clock and sleeping, as the guard and the cat's placement
// use them, and how long the machine has slept; tests hand in clocks of their own.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// How long the machine has been suspended since it started: the boot clock runs on through a
// sleep, the monotonic clock stands still.
std::chrono::milliseconds machine_slept();

struct HostClock {
    std::function<std::chrono::steady_clock::time_point()> now = [] {
        return std::chrono::steady_clock::now();
    };
    std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds rest) {
        std::this_thread::sleep_for(rest);
    };
    std::function<std::chrono::milliseconds()> slept = machine_slept;
};
