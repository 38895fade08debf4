#include "menu/panel.h"

#include "core/page_calls.h"
#include "core/windows.h"
#include "shell/json_depth.h"

#include <chrono>

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr auto refresh_interval = 1000ms;
constexpr auto redraw_delay = 150ms;

// The history goes into a script, so it is read as JSON and written again by the host: whatever
// the page store holds, the script gets one JSON value and nothing else.
json readable_history(const std::optional<json>& stored) {
    if (!stored || !stored->is_string()) return json::object();
    json history = shell::parse_page_json(stored->get_ref<const std::string&>());
    return history.is_discarded() ? json::object() : history;
}

} // namespace

void render_panel(App& app) {
    if (!app.shell.window_exists(panel_label)) return;
    std::vector<MenuEntry> model = build_menu_model(app);
    std::optional<json> history;
    {
        std::lock_guard lock(app.shared->host_lock);
        const auto& store = app.shared->host.prefs.store;
        if (auto it = store.find("wt-history"); it != store.end()) history = it->second;
    }
    send(app, panel_calls::render(menu_to_json(model), readable_history(history)));
}

void panel_refresh_loop(App& app) {
    app.shell.start_timer(0ms, [&app]() -> std::optional<std::chrono::milliseconds> {
        if (!app.shell.window_exists(panel_label)) return std::nullopt;
        render_panel(app);
        return refresh_interval;
    });
}

void refresh_panel_later(App& app) {
    app.shell.start_timer(redraw_delay, [&app]() -> std::optional<std::chrono::milliseconds> {
        render_panel(app);
        return std::nullopt;
    });
}

void open_panel(App& app) {
    if (app.shell.window_exists(panel_label)) {
        // Presenting a window also brings it back from the taskbar; it is open either way.
        (void)app.shell.focus_window(panel_label);
        return;
    }
    // Nothing to tell when it cannot be built: the tray offers it again.
    if (build_window(app, framed_window(panel_label, "panel.html", 780, 540))) return;
    panel_refresh_loop(app);
}
