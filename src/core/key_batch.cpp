/*
 * Only the first add after a take returns true, because it swaps `due` from false to true under
 * the lock; take sets it back to false.
 */
#include "core/key_batch.h"

#include <utility>

bool add_key(KeyBatch& batch, std::string name) {
    std::lock_guard lock(batch.lock);
    batch.names.push_back(std::move(name));
    return !std::exchange(batch.due, true);
}

std::vector<std::string> take_keys(KeyBatch& batch) {
    std::lock_guard lock(batch.lock);
    batch.due = false;
    return std::exchange(batch.names, {});
}
