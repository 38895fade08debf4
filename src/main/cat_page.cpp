#include "main/cat_page.h"

#include "core/app_context.h"
#include "core/page_calls.h"
#include "core/threads.h"
#include "core/windows.h"
#include "main/keyboard_sound.h"
#include "main/placement.h"
#include "shell/gl_renderer.h"

#include <algorithm>
#include <cstdio>

using std::chrono::steady_clock;

namespace {

// Every save has already handed the window the current store (on_save), so the reload needs
// nothing more than itself and the user's own sample, which the start script leaves out. Reading
// and encoding the sample (up to 8 MiB) is a task's, as at start: the main thread, which reloads
// the page, never waits for it.
void reload_cat_page(App& app) {
    app.shell.reload(cat_label);
    if (!app.workers->tasks.post([&app] { give_own_sample(app); }))
        std::fprintf(stderr, "%s: too many tasks waiting; the keyboard sound was not given again\n",
                     product_name);
}

} // namespace

std::string painting_script() {
    std::string painting = shell::pages_painted_on_cpu() ? "software" : "gpu";
    return "window.__WT_PAINT = '" + painting + "';\n";
}

std::string cat_start_script(App& app) {
    std::map<std::string, nlohmann::json> store;
    std::optional<std::string> keyboard;
    {
        std::lock_guard lock(app.shared->host_lock);
        store = app.shared->host.prefs.store;
        keyboard = app.shared->host.prefs.keyboard;
    }
    return painting_script() + cat_init_script(store, keyboard, keyboard_player_script());
}

void update_cat_script(App& app) {
    app.shell.set_init_script(cat_label, cat_start_script(app));
}

void give_own_sample(App& app) {
    std::optional<std::string> keyboard;
    {
        std::lock_guard lock(app.shared->host_lock);
        keyboard = app.shared->host.prefs.keyboard;
    }
    if (!keyboard || keyboard_preset(keyboard)) return;
    if (auto url = keyboard_sample_url(app.shared->dir, *keyboard))
        send(app, keyboard_calls::restore_sample(*url));
}

std::chrono::milliseconds page_reload_delay(std::vector<steady_clock::time_point>& recent,
                                            steady_clock::time_point now) {
    std::erase_if(recent, [now](auto at) { return at + page_reload_span <= now; });
    if (recent.size() < page_reload_limit) return std::chrono::milliseconds(0);
    auto free_at = recent[recent.size() - page_reload_limit] + page_reload_span;
    return std::chrono::ceil<std::chrono::milliseconds>(free_at - now);
}

void on_cat_page_ended(App& app, steady_clock::time_point now) {
    // The page that asked for the stretch is gone and will never ask to end it.
    exit_takeover(app);
    std::optional<std::chrono::milliseconds> delay;
    {
        std::lock_guard lock(app.shared->host_lock);
        HostState& host = app.shared->host;
        host.last_state = nullptr; // the timer died with the page; its next `state` tells anew
        auto& reloads = host.page_reloads;
        // A reload planned for later is still to come: that one brings the page back.
        if (std::none_of(reloads.begin(), reloads.end(), [now](auto at) { return at > now; })) {
            delay = page_reload_delay(reloads, now);
            reloads.push_back(now + *delay);
        }
    }
    host_changed(app);
    if (!delay) return;
    if (delay->count() == 0)
        reload_cat_page(app);
    else
        app.shell.start_timer(*delay, [&app]() -> std::optional<std::chrono::milliseconds> {
            reload_cat_page(app);
            return std::nullopt;
        });
}
