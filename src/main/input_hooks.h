// The hook side of the global input relay: notes each raw key and button press and hands it on
// at once; the relay thread decides what reaches the cat page.
#pragma once

#include "core/input_channel.h"
#include "shell/input.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

// Which keys are held down, as far as the hook has seen, by Linux key code (the kernel's codes
// end below 768). Filters out the keyboard's auto-repeat.
struct KeyDownFlags {
    std::array<std::atomic<std::uint8_t>, 768> down{};
};

// What one raw input becomes on the channel: a first key press that no program made, a left or
// right click, a vertical wheel turn. Nothing for repeats, injected keys, key releases, other
// buttons and pointer moves.
std::optional<InputEvent> hook_input(const shell::RawInput& raw, KeyDownFlags& flags);

// Body of the hook thread: listens to `source` and sends to `input_sender()`; events before the
// sender is stored are dropped. Pointer moves go to `on_pointer_move` instead, which must return
// at once. Returns only when the source cannot be listened to.
void input_hook_loop(shell::InputSource& source,
                     const std::function<void()>& on_pointer_move = nullptr);
