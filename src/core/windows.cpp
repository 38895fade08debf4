/*
 * Builds the shell's window descriptions and the start script of the cat page. window_spec sets
 * the fields every window shares: label, page, the product's title and the start script.
 * cat_window and framed_window start from it and add size and look. build_window hands the result
 * to the shell and passes back its error text. cat_init_script writes the settings store into the
 * page as one-line JSON, then the bridge, the keyboard player and a load handler.
 */
#include "core/windows.h"

#include "core/app_context.h"
#include "core/bridge.h"
#include "core/page_calls.h"

using nlohmann::json;

namespace {
// Written on one line, and invalid UTF-8 in a stored string is replaced rather than thrown on, so
// one bad value cannot stop the script from being built.
std::string compact(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Empty when keyboard_preset names no preset, which leaves the load handler's body empty.
std::string keyboard_line(const std::optional<std::string>& keyboard) {
    if (auto preset = keyboard_preset(keyboard)) return keyboard_calls::load_preset(*preset);
    return "";
}
} // namespace

shell::WindowSpec window_spec(const std::string& label, const std::string& page,
                              const std::string& init_script) {
    shell::WindowSpec look;
    look.label = label;
    look.page = page;
    look.title = product_name;
    look.init_script = init_script;
    return look;
}

std::optional<std::string> build_window(App& app, const shell::WindowSpec& look) {
    return app.shell.create_window(look);
}

shell::WindowSpec cat_window(const std::string& init_script) {
    shell::WindowSpec look = window_spec(cat_label, "index.html", init_script);
    look.width = cat_width;
    look.height = cat_height;
    look.visible = false;
    look.transparent = true;
    look.decorated = false;
    look.shadow = false;
    look.always_on_top = true;
    look.skip_taskbar = true;
    look.resizable = false;
    look.closable = false; // a close request hides it (the cat window's event handler)
    return look;
}

shell::WindowSpec framed_window(const std::string& label, const std::string& page, int width,
                                int height) {
    shell::WindowSpec look = window_spec(label, page, bridge_script());
    look.width = width;
    look.height = height;
    look.centered = true;
    look.resizable = false;
    look.maximizable = false;
    return look;
}

std::string cat_init_script(const std::map<std::string, json>& store,
                            const std::optional<std::string>& keyboard,
                            const std::string& keyboard_player) {
    // Starts as an object so that an empty store is written as {} rather than null.
    json store_object = json::object();
    for (const auto& [key, value] : store)
        store_object[key] = value;
    return "window.__WT_DESKTOP = true; window.__WT_STORE = " + compact(store_object) + ";\n" +
           bridge_script() + "\n" + keyboard_player + "\n" + "addEventListener('load', () => { " +
           keyboard_line(keyboard) + " });";
}

void close_window(App& app, const std::string& label) {
    app.shell.close_window(label);
}
