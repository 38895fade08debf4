/*
 * Thread helpers: starting a thread or aborting when none can be had, running work on a thread
 * with a chosen stack size and waiting for it, and ending the process after flushing stdio.
 * Workers share a stop signal: rest waits on it, and the destructor raises it before joining its
 * threads.
 */
#include "core/threads.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <unistd.h>

std::thread start_thread(std::function<void()> work) {
    try {
        return std::thread(std::move(work));
    } catch (const std::system_error&) {
        std::fputs("failed to spawn thread\n", stderr);
        std::abort();
    }
}

namespace {
void* run_boxed(void* box) {
    // Takes ownership of the box, so it is freed when the work returns.
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(box));
    (*work)();
    return nullptr;
}
} // namespace

void run_with_stack(std::size_t stack_bytes, std::function<void()> work) {
    pthread_attr_t attr;
    pthread_t thread;
    auto* box = new std::function<void()>(std::move(work));
    bool started = pthread_attr_init(&attr) == 0 &&
                   pthread_attr_setstacksize(&attr, stack_bytes) == 0 &&
                   pthread_create(&thread, &attr, run_boxed, box) == 0;
    pthread_attr_destroy(&attr);
    if (!started) {
        // The thread never received the box, so it is freed here.
        delete box;
        // Shows the size in MiB: 8388608 bytes shift to 8.
        std::fprintf(stderr, "unable to create thread with %zuMiB stack\n", stack_bytes >> 20);
        std::abort();
    }
    // Waits for the work, so the call runs it to the end on the larger stack.
    pthread_join(thread, nullptr);
}

void end_process(int code) {
    // _exit skips stdio's own flushing at exit, so buffered output is written first.
    std::fflush(nullptr);
    _exit(code);
}

bool Workers::rest(std::chrono::milliseconds time) {
    std::unique_lock lock(stop_lock);
    // True when the whole time passed; false as soon as stopping is set.
    return !stop_signal.wait_for(lock, time, [this] { return stopping.load(); });
}

Workers::~Workers() {
    {
        std::lock_guard lock(stop_lock);
        // Set under stop_lock so that a rest about to wait cannot miss the signal.
        stopping = true;
    }
    stop_signal.notify_all();
    if (guard.joinable()) guard.join();
    if (updates.joinable()) updates.join();
    // Drops tasks still waiting and waits for the running ones.
    tasks.stop();
    if (input_hooks.joinable()) input_hooks.join();
    release_input_sender(input);
    close_input(input);
    if (input_relay.joinable()) input_relay.join();
}
