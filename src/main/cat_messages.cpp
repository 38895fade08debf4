#include "main/cat_messages.h"

#include "core/page_calls.h"
#include "guard/guard.h"
#include "main/cat_page.h"
#include "main/placement.h"

using nlohmann::json;

namespace {

const std::string* text_member(const json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

void on_save(App& app, const json& msg) {
    const std::string* key = text_member(msg, "key");
    const std::string* value = text_member(msg, "value");
    if (!key || !value) return;
    Shared& shared = *app.shared;
    {
        std::lock_guard lock(shared.host_lock);
        shared.host.prefs.store[*key] = *value;
        save_prefs(shared, shared.host.prefs);
    }
    // A reload of the page, however it comes, must not start from an older store.
    update_cat_script(app);
}

void on_state(App& app, const json& msg) {
    Shared& shared = *app.shared;
    {
        std::lock_guard lock(shared.host_lock);
        shared.host.last_state = msg;
    }
    host_changed(app); // takes the lock itself
    guard_follow_timer(app);
}

void on_coats(App& app, const json& msg) {
    std::vector<std::pair<std::string, std::string>> coats;
    auto items = msg.find("items");
    if (items != msg.end() && items->is_array()) {
        for (const json& item : *items) {
            if (!item.is_object()) continue;
            const std::string* id = text_member(item, "id");
            const std::string* name = text_member(item, "name");
            if (id && name) coats.emplace_back(*id, *name);
        }
    }
    Shared& shared = *app.shared;
    std::lock_guard lock(shared.host_lock);
    shared.host.coats = std::move(coats);
}

void on_drag(App& app, const json& msg, const std::string& window) {
    auto on = msg.find("on");
    if (on == msg.end() || *on != json(true)) return;
    // A drag the window manager refuses leaves the cat where it is.
    if (begin_cat_drag(app)) (void)app.shell.start_dragging(window);
}

void on_overlay_painted_message(App& app, const json& msg) {
    auto width = msg.find("width");
    auto height = msg.find("height");
    if (width == msg.end() || height == msg.end() || !width->is_number() || !height->is_number())
        return;
    on_overlay_painted(app, width->get<double>(), height->get<double>());
}

// Every key while sound is on asks for a click; with no keyboard sound chosen the player is empty,
// so the call back into the page would only cost a script run per key.
void on_keyboard_sound(App& app, const std::string& window) {
    bool chosen;
    {
        std::lock_guard lock(app.shared->host_lock);
        chosen = app.shared->host.prefs.keyboard.has_value();
    }
    if (chosen) send(app, keyboard_calls::click(window));
}

} // namespace

void handle_wt(App& app, const json& msg, const std::string& window) {
    if (!msg.is_object()) return;
    const std::string* type = text_member(msg, "type");
    if (!type) return;
    if (*type == "save")
        on_save(app, msg);
    else if (*type == "state")
        on_state(app, msg);
    else if (*type == "coats")
        on_coats(app, msg);
    else if (*type == "drag")
        on_drag(app, msg, window);
    else if (*type == "expand")
        enter_takeover(app);
    else if (*type == "overlayPainted")
        on_overlay_painted_message(app, msg);
    else if (*type == "compact")
        exit_takeover(app);
    else if (*type == "keyboardSound")
        on_keyboard_sound(app, window);
}
