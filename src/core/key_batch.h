// Key names on their way to the cat page: the relay gathers the presses of a short while and
// hands them over in one call, oldest first.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// How long a batch of keys gathers before its hand-over: `first` for a key pressed after a pause
// of at least `pause`, `typing` while the keys keep coming.
struct KeyGather {
    std::chrono::milliseconds first;
    std::chrono::milliseconds typing;
    std::chrono::milliseconds pause;
};

struct KeyBatch {
    std::mutex lock;
    std::vector<std::string> names; // oldest first
    bool due = false;               // a hand-over is scheduled
    std::optional<std::chrono::steady_clock::time_point> last_press;
};

// Adds a name pressed at `now`. When it opens a new batch, gives how long that batch gathers,
// whose hand-over the caller then schedules; otherwise nothing.
std::optional<std::chrono::milliseconds> add_key(KeyBatch& batch, std::string name,
                                                 std::chrono::steady_clock::time_point now,
                                                 const KeyGather& gather);

// Takes the gathered names, oldest first; the next name opens a new batch.
std::vector<std::string> take_keys(KeyBatch& batch);
