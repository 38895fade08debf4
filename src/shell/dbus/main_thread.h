// The tray's road to the main thread: the thread that owns GLib's default main context, where
// every D-Bus object of the tray lives.
#pragma once

#include <glib.h>

#include <functional>
#include <future>
#include <memory>

namespace shell::dbus {

// Runs `work` on the main thread: at once when already there, else later; never waits.
inline void post_to_main(std::function<void()> work) {
    if (g_main_context_is_owner(g_main_context_default())) {
        work();
        return;
    }
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer box) {
            (*static_cast<std::function<void()>*>(box))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(work)),
        [](gpointer box) { delete static_cast<std::function<void()>*>(box); });
}

// Runs `work` on the main thread and waits for its result.
template <class Work> auto wait_on_main(Work work) -> decltype(work()) {
    if (g_main_context_is_owner(g_main_context_default())) return work();
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto result = task->get_future();
    post_to_main([task] { (*task)(); });
    return result.get();
}

} // namespace shell::dbus
