/*
 * A mutex-guarded deque and a condition variable carry input events from hook threads to one
 * receiver. An atomic pointer publishes which channel the hooks send to.
 */
#include "core/input_channel.h"

#include <atomic>

void send_input(InputChannel& channel, InputEvent event) {
    {
        std::lock_guard lock(channel.lock);
        // Once the channel is closed, new events are dropped, but events already queued are still
        // received.
        if (channel.closed) return;
        channel.events.push_back(event);
    }
    channel.ready.notify_one();
}

std::optional<InputEvent> receive_input(InputChannel& channel) {
    std::unique_lock lock(channel.lock);
    channel.ready.wait(lock, [&] { return !channel.events.empty() || channel.closed; });
    if (channel.events.empty()) return std::nullopt;
    InputEvent event = channel.events.front();
    channel.events.pop_front();
    return event;
}

void close_input(InputChannel& channel) {
    {
        std::lock_guard lock(channel.lock);
        channel.closed = true;
    }
    channel.ready.notify_all();
}

namespace {
std::atomic<InputChannel*> sender_cell{nullptr};
}

bool store_input_sender(InputChannel& channel) {
    InputChannel* empty = nullptr;
    // Succeeds only on an empty cell, so a second channel cannot displace the stored one.
    return sender_cell.compare_exchange_strong(empty, &channel);
}

void release_input_sender(InputChannel& channel) {
    InputChannel* held = &channel;
    // Clears the cell only when it still holds this channel.
    sender_cell.compare_exchange_strong(held, nullptr);
}

InputChannel* input_sender() {
    return sender_cell.load(std::memory_order_acquire);
}
