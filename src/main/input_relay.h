// The relay side of the global input relay: turns input events into the cat page's `keys`,
// `click` and `scroll` calls.
#pragma once

#include "core/app.h"
#include "core/input_channel.h"
#include "core/key_batch.h"

#include <chrono>

// Wheel turns closer together than this are dropped, not added up.
inline constexpr std::chrono::milliseconds wheel_gap{60};

// Relays one event to the cat page, or drops it: everything while the cat lies across the
// screen, keys without a name, clicks on the program's own windows, wheel turns within
// `wheel_gap` of the last relayed one (at `now`). A named key goes to the page as it comes: in the
// main loop's next turn, together with any that came before that turn (never more than a frame's
// worth), so the cat draws each key in its next frame.
void relay_input(App& app, const InputEvent& event, std::chrono::steady_clock::time_point now);

// Hands the waiting keys to the cat page, oldest first, as one `WT.keys` call (the page presses
// each as its own `key`); nothing when none wait or the cat now lies across the screen.
void send_keys(App& app);

// Body of the relay thread: relays events in the order sent until the channel is closed.
void input_relay_loop(App& app, InputChannel& channel);

// Stores the sending end of the app's channel in `input_sender`, and starts the hook thread (only
// when the end was stored just now, and only with an input source) and the relay thread. Both
// end with the app's workers.
void start_input_relay(App& app);
