#include "menu/tray.h"

#include "core/app_context.h"
#include "core/page_calls.h"
#include "menu/panel.h"
#include "menu/timer_view.h"
#include "menu/tray_icon.h"

#include <atomic>
#include <memory>

using nlohmann::json;

namespace {

constexpr const char* tray_icon_id = "main";
constexpr const char* go_item = "go";
constexpr const char* cat_item = "cat";
constexpr const char* initial_tooltip = product_name;
constexpr const char* separator = " \u00b7 ";
// The tray host reads these texts over the session bus: a page's state could otherwise put
// megabytes into one message, and the bus disconnects a client that sends such a message.
constexpr std::size_t max_text_bytes = 256;
constexpr std::string_view ellipsis = "\u2026";

// Cuts `text` to at most max_text_bytes, at a character's start so it stays valid UTF-8.
std::string bounded(std::string text) {
    if (text.size() <= max_text_bytes) return text;
    std::size_t end = max_text_bytes - ellipsis.size();
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    text += ellipsis;
    return text;
}

} // namespace

TrayTexts tray_texts(const json& last_state, bool cat_hidden) {
    TimerView timer = timer_view(last_state);
    // Only the start of an overlong text is copied; the tooltip is cut to size below.
    std::string time_text(timer.time.value_or("").substr(0, max_text_bytes + 1));

    TrayTexts texts;
    std::string line = std::string(product_name) + separator + timer.mode_label + " " + time_text;
    if (timer.running) {
        texts.tooltip = line;
        texts.go = "Pause";
    } else if (timer.fresh) {
        texts.tooltip = initial_tooltip;
        texts.go = "Start";
    } else {
        texts.tooltip = line + " (paused)";
        texts.go = "Resume";
    }
    texts.cat = cat_hidden ? "Show cat" : "Hide cat";
    texts.tooltip = bounded(std::move(texts.tooltip));
    return texts;
}

std::optional<std::string> create_tray(App& app) {
    if (!app.tray) return "the desktop offers no tray";
    shell::TraySpec request;
    request.menu = {{go_item, "Start"},
                    {cat_item, "Hide cat"},
                    {"skip", "Skip"},
                    {"", "", true},
                    {"panel", "Settings and stats\u2026"},
                    {"", "", true},
                    {"quit", std::string("Quit ") + product_name}};
    std::atomic_store(&app.tray_items,
                      std::make_shared<const TrayItems>(TrayItems{go_item, cat_item}));
    if (!app.icon) return "the tray icon's picture cannot be decoded";
    request.id = tray_icon_id;
    request.title = product_name;
    request.icon = scale_icon(*app.icon, tray_icon_size, tray_icon_size);
    request.tooltip = initial_tooltip;
    request.menu_on_left_click = false;
    if (auto error = app.tray->create(
            request, [&app](const std::string& id) { handle_menu_event(app, id); },
            [&app](const shell::TrayEvent& event) { handle_tray_click(app, event); }))
        return error;
    // The cat page may have reported before the icon existed; those texts went nowhere.
    bool lost_refresh;
    {
        std::lock_guard lock(app.shared->host_lock);
        lost_refresh = !app.shared->host.tray_key.empty();
        app.shared->host.tray_key.clear();
    }
    if (lost_refresh) refresh_tray(app);
    return std::nullopt;
}

void handle_menu_event(App& app, const std::string& item_id) {
    if (item_id == go_item) {
        send(app, cat_calls::toggle());
    } else if (item_id == cat_item) {
        call_hook(app.hooks.toggle_cat, app);
    } else if (item_id == "skip") {
        send(app, cat_calls::skip());
    } else if (item_id == "panel") {
        open_panel(app);
    } else if (item_id == "quit") {
        // Nothing to close first; the settings still waiting to be written are written.
        exit_app(app, 0);
    }
}

void handle_tray_click(App& app, const shell::TrayEvent& event) {
    if (event.kind == shell::TrayEventKind::Click && event.button == shell::MouseButton::Left &&
        event.state == shell::ButtonState::Up)
        open_panel(app);
}

void refresh_tray(App& app) {
    TrayTexts texts;
    {
        std::lock_guard lock(app.shared->host_lock);
        HostState& host = app.shared->host;
        texts = tray_texts(host.last_state, host.prefs.cat_hidden);
        std::string key = texts.tooltip + "|" + texts.go + "|" + texts.cat;
        // Compared and replaced under the lock: equal refreshes send one update at most.
        if (key == host.tray_key) return;
        host.tray_key = std::move(key);
    }
    if (!app.tray) return;
    app.tray->set_tooltip(tray_icon_id, texts.tooltip);
    auto items = std::atomic_load(&app.tray_items);
    if (!items) return;
    app.tray->set_item_label(items->go, texts.go);
    app.tray->set_item_label(items->cat, texts.cat);
}
