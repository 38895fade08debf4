/*
 * Runs work and timers on the thread that runs GLib's default main context. post_to_main boxes
 * each function on the heap in an idle source that runs it once and then frees it. A timer's tick
 * and interval live in a heap record owned by its timeout source, which deletes the record when
 * the source ends.
 */
#include "shell/gtk/main_loop.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace shell::gtk {

namespace {

// Atomic because on_main_thread reads it from any thread.
std::atomic<std::thread::id> main_thread;

struct Timer {
    TimerTick tick;
    std::chrono::milliseconds interval;
};

gboolean run_timer(gpointer data);

void delete_timer(gpointer data) {
    delete static_cast<Timer*>(data);
}

void arm(std::unique_ptr<Timer> timer) {
    // A negative interval becomes 0, so the tick runs on the loop's next pass.
    auto ms =
        static_cast<guint>(std::max<std::chrono::milliseconds::rep>(0, timer->interval.count()));
    g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run_timer, timer.release(), delete_timer);
}

gboolean run_timer(gpointer data) {
    auto* timer = static_cast<Timer*>(data);
    auto next = timer->tick();
    if (!next) return G_SOURCE_REMOVE;
    // With the same interval, for example 1000 ms again on a 1000 ms timer, the source and its
    // record stay.
    if (*next == timer->interval) return G_SOURCE_CONTINUE;
    // A new rhythm is a new source; this one ends and frees its emptied record.
    arm(std::make_unique<Timer>(Timer{std::move(timer->tick), *next}));
    return G_SOURCE_REMOVE;
}

} // namespace

void adopt_main_thread() {
    main_thread = std::this_thread::get_id();
}

bool on_main_thread() {
    return std::this_thread::get_id() == main_thread.load();
}

void post_to_main(std::function<void()> work) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer box) {
            (*static_cast<std::function<void()>*>(box))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer box) { delete static_cast<std::function<void()>*>(box); });
}

void start_main_timer(std::chrono::milliseconds first, TimerTick tick) {
    arm(std::make_unique<Timer>(Timer{std::move(tick), first}));
}

} // namespace shell::gtk
