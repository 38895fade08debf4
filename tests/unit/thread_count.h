// How many threads this process runs, as the kernel counts them.
#pragma once

#include <chrono>
#include <filesystem>
#include <thread>

inline int thread_count() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// A joined thread may stay listed for a moment while the kernel finishes its exit: waits up to
// 5 s for the count to come down to `expected` and returns the last count seen.
inline int thread_count_after_joins(int expected) {
    int count = thread_count();
    for (int i = 0; i < 500 && count > expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = thread_count();
    }
    return count;
}
