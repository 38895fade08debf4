// The monotonic clock and sleeping, as the guard uses them; tests hand in a clock of their own.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

struct GuardClock {
    std::function<std::chrono::steady_clock::time_point()> now = [] {
        return std::chrono::steady_clock::now();
    };
    std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds rest) {
        std::this_thread::sleep_for(rest);
    };
};
