// The host's threads: starting them, the companion's long-lived ones that end with the app, and
// the process's end. A thread that cannot be started where nothing could stand in for it is a
// fatal program error.
#pragma once

#include "core/input_channel.h"
#include "core/key_batch.h"
#include "core/pointer_watch_state.h"
#include "core/task_queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

// Starts a thread; ends the process with "failed to spawn thread" when it cannot be started.
std::thread start_thread(std::function<void()> work);

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it to end.
void run_with_stack(std::size_t stack_bytes, std::function<void()> work);

// Ends the process at once with `code`, without running static destructors under threads
// that may still be working.
[[noreturn]] void end_process(int code);

// The threads the companion's start leaves running, and what they work on. They end when the
// app goes away (in a running program that is never: the process ends first), so none of them
// outlives the state it reaches.
struct Workers {
    TaskQueue tasks;
    InputChannel input;   // from the input hooks to the relay
    KeyBatch keys;        // from the relay to the cat page
    PointerWatch pointer; // woken by the input hooks, polled on the main loop
    std::thread input_hooks;
    std::thread input_relay;
    std::thread guard;                  // the guard's watch
    std::thread updates;                // the update schedule
    std::atomic<bool> stopping = false; // read by the watch between passes
    std::mutex stop_lock;               // with stop_signal, wakes a rest when the workers stop
    std::condition_variable stop_signal;

    // Sleeps `time`, or less when the workers stop; false once they have stopped.
    bool rest(std::chrono::milliseconds time);

    // Stops the watch after its pass and the update schedule at once, ends the tasks, waits for
    // the hook thread (its input source must have stopped delivering), gives up the hooks'
    // sending end, closes the channel and joins the relay.
    ~Workers();
};
