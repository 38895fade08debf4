// How many threads this process runs now, as the kernel counts them.
#pragma once

#include <filesystem>

inline int thread_count() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}
