// The relay side of the global input relay: turns input events into the cat page's `keys`,
// `click` and `scroll` calls.
#pragma once

#include "core/app.h"
#include "core/input_channel.h"
#include "core/key_batch.h"

#include <chrono>

// Wheel turns closer together than this are dropped, not added up.
inline constexpr std::chrono::milliseconds wheel_gap{60};

// Key presses are gathered and reach the cat page together, so a burst of keys costs the page one
// call, not one per key. A key after a pause is handed over after one frame of the page's
// animation, so the cat answers it at once. While the keys keep coming the cat is drawn once a
// second, on the desk clock's tick, and its keys wait a quarter of that: at typing speed the page
// is called four times a second instead of at every key.
// Keys whose clicks sound (a keyboard sound is chosen) always go after one frame.
inline constexpr KeyGather key_gather{std::chrono::milliseconds(33), std::chrono::milliseconds(250),
                                      std::chrono::milliseconds(1000)};

// Relays one event to the cat page, or drops it: everything while the cat lies across the
// screen, keys without a name, clicks on the program's own windows, wheel turns within
// `wheel_gap` of the last relayed one (at `now`). A named key joins the keys gathered for the
// page; the first of a batch sets the main-loop timer that hands them over (`key_gather`).
void relay_input(App& app, const InputEvent& event, std::chrono::steady_clock::time_point now);

// Hands the gathered keys to the cat page, oldest first, as one `WT.keys` call; nothing when none
// were gathered or the cat now lies across the screen.
void send_keys(App& app);

// Body of the relay thread: relays events in the order sent until the channel is closed.
void input_relay_loop(App& app, InputChannel& channel);

// Stores the sending end of the app's channel in `input_sender`, and starts the hook thread (only
// when the end was stored just now, and only with an input source) and the relay thread. Both
// end with the app's workers.
void start_input_relay(App& app);
