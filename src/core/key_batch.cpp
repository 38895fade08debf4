#include "core/key_batch.h"

#include <utility>

std::optional<std::chrono::milliseconds> add_key(KeyBatch& batch, std::string name,
                                                 std::chrono::steady_clock::time_point now,
                                                 const KeyGather& gather) {
    std::lock_guard lock(batch.lock);
    batch.names.push_back(std::move(name));
    bool typing = batch.last_press && now - *batch.last_press < gather.pause;
    batch.last_press = now;
    if (batch.due) return std::nullopt;
    batch.due = true;
    return typing ? gather.typing : gather.first;
}

std::vector<std::string> take_keys(KeyBatch& batch) {
    std::lock_guard lock(batch.lock);
    batch.due = false;
    return std::exchange(batch.names, {});
}
