// Starting the host's threads. A thread that cannot be started is a fatal program error.
#pragma once

#include <cstddef>
#include <functional>

// Starts a detached thread; it ends with the process at the latest.
void spawn_detached(std::function<void()> work);

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it to end.
void run_with_stack(std::size_t stack_bytes, std::function<void()> work);

// Ends the process at once with `code`, without running static destructors under threads
// that may still be working.
[[noreturn]] void end_process(int code);
