// The one road to the main thread: the thread that runs GLib's default main context, where every
// GTK, WebKit and D-Bus object of the shell lives. Work from other threads reaches it only
// through post_to_main (later) or wait_on_main (now, with its result); periodic main-thread work
// runs on main-loop timers instead of sleeping threads.
#pragma once

#include "shell/shell.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace shell::gtk {

// Names the calling thread as the one that runs the main loop; call once, before the loop runs.
void adopt_main_thread();

// Whether the calling thread runs the main loop.
bool on_main_thread();

// Queues `work` for the main thread; callable from any thread, the main thread included. Never
// runs it at once and never waits.
void post_to_main(std::function<void()> work);

// Runs `work` on the main thread and waits for its result; at once when already there, so the
// main thread never waits for itself.
template <class Work> auto wait_on_main(Work work) -> decltype(work()) {
    if (on_main_thread()) return work();
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto result = task->get_future();
    post_to_main([task] { (*task)(); });
    return result.get();
}

// Runs `tick` on the main thread after `first`, then again after each interval it returns,
// until it returns nothing. Callable from any thread.
void start_main_timer(std::chrono::milliseconds first, TimerTick tick);

} // namespace shell::gtk
