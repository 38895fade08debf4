// Key names on their way to the cat page: each key goes to the page as it comes, in the main
// loop's next turn; keys that come before that turn join the same hand-over, oldest first.
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct KeyBatch {
    std::mutex lock;
    std::vector<std::string> names; // oldest first
    bool due = false;               // a hand-over is scheduled
};

// Adds a name. True when it opens a new batch, whose hand-over the caller then schedules;
// false when it joined one whose hand-over is already on its way.
bool add_key(KeyBatch& batch, std::string name);

// Takes the gathered names, oldest first; the next name opens a new batch.
std::vector<std::string> take_keys(KeyBatch& batch);
