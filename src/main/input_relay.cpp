#include "main/input_relay.h"

#include "core/page_calls.h"
#include "core/threads.h"
#include "core/windows.h"
#include "main/input_hooks.h"
#include "main/key_names.h"
#include "main/pointer_watch.h"

#include <string>

namespace {

bool in_takeover(Shared& shared) {
    std::lock_guard lock(shared.host_lock);
    return shared.host.takeover.has_value();
}

// Claims the wheel slot at `now`; false when the last relayed turn is too recent.
bool claim_wheel(Shared& shared, std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(shared.host_lock);
    auto& last = shared.host.last_wheel;
    if (last && now - *last < wheel_gap) return false;
    last = now;
    return true;
}

} // namespace

void relay_input(App& app, const InputEvent& event, std::chrono::steady_clock::time_point now) {
    Shared& shared = *app.shared;
    if (in_takeover(shared)) return; // not queued for later either

    if (const auto* key = std::get_if<KeyInput>(&event)) {
        auto name = key_name(key->code);
        if (!name) return;
        if (add_key(app.workers->keys, std::string(*name)))
            app.shell.start_timer(std::chrono::milliseconds(0),
                                  [&app]() -> std::optional<std::chrono::milliseconds> {
                                      send_keys(app);
                                      return std::nullopt;
                                  });
    } else if (const auto* click = std::get_if<ClickInput>(&event)) {
        // A click on the cat reaches its page through the page's own pointer events.
        if (app.input && app.input->own_window_at(click->point)) return;
        send(app, cat_calls::click(click->button));
    } else if (const auto* wheel = std::get_if<WheelInput>(&event)) {
        if (!claim_wheel(shared, now)) return;
        // The sign of a DOM wheel event's deltaY: positive when scrolling down, towards the user.
        send(app, cat_calls::scroll(wheel->delta <= 0 ? 1 : -1));
    }
}

void send_keys(App& app) {
    std::vector<std::string> names = take_keys(app.workers->keys);
    if (names.empty() || in_takeover(*app.shared)) return;
    send(app, cat_calls::keys(std::move(names)));
}

void input_relay_loop(App& app, InputChannel& channel) {
    while (auto event = receive_input(channel))
        relay_input(app, *event, std::chrono::steady_clock::now());
}

void start_input_relay(App& app) {
    Workers& workers = *app.workers;
    if (store_input_sender(workers.input) && app.input)
        workers.input_hooks = start_thread(
            [&app] { input_hook_loop(*app.input, [&app] { wake_pointer_watch(app); }); });
    workers.input_relay = start_thread([&app, &workers] { input_relay_loop(app, workers.input); });
}
