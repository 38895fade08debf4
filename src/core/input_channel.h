// The one road from the input hooks to the relay: global input events in the order they
// happened, and the process-wide cell that holds the hooks' sending end.
#pragma once

#include "shell/shell.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <variant>

struct KeyInput {
    int code = 0; // Linux input event code of the key pressed
    bool operator==(const KeyInput&) const = default;
};

struct ClickInput {
    int button = 0;     // 0 left, 1 right
    shell::Point point; // physical screen pixels
    bool operator==(const ClickInput&) const = default;
};

struct WheelInput {
    int delta = 0; // 120 a notch; positive when the wheel turns away from the user
    bool operator==(const WheelInput&) const = default;
};

using InputEvent = std::variant<KeyInput, ClickInput, WheelInput>;

// Unbounded, first in first out; a send never blocks.
struct InputChannel {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<InputEvent> events;
    bool closed = false;
};

void send_input(InputChannel& channel, InputEvent event);

// Waits for the next event; nothing once the channel is closed and empty.
std::optional<InputEvent> receive_input(InputChannel& channel);

void close_input(InputChannel& channel);

// The hooks' sending end, held by one companion at a time: stored when its input relay starts
// and given up when it ends. Returns true only for the call that stored it.
bool store_input_sender(InputChannel& channel);

// Empties the cell when it holds `channel`; call once no hook thread can still send to it.
void release_input_sender(InputChannel& channel);

// Nothing until it is stored.
InputChannel* input_sender();
