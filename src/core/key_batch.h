// Key names on their way to the cat page: the relay gathers the presses of about one frame and
// hands them over in one call, oldest first.
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct KeyBatch {
    std::mutex lock;
    std::vector<std::string> names; // oldest first
    bool due = false;               // a hand-over is scheduled
};

// Adds a name; true when it opens a new batch, whose hand-over the caller then schedules.
bool add_key(KeyBatch& batch, std::string name);

// Takes the gathered names, oldest first; the next name opens a new batch.
std::vector<std::string> take_keys(KeyBatch& batch);
