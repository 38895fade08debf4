/*
 * Builds the shell's window specs: a shared base with title and init script, the frameless
 * always-on-top cat window, and centered fixed-size framed windows. cat_init_script assembles the
 * cat page's start script from the saved store, the bridge script, the keyboard player and a load
 * handler chosen by keyboard_line.
 */
#include "main/windows.h"

#include "main/bridge.h"

using nlohmann::json;

namespace {
std::string compact(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string keyboard_line(const std::optional<std::string>& keyboard,
                          const std::function<std::optional<std::string>()>& sample_url) {
    static const std::string builtin = "builtin:";
    if (!keyboard) return "";
    // A builtin: value picks a preset named by the rest of the value, quoted as a JSON string:
    // "builtin:soft" gives __kb.preset("soft").
    if (keyboard->starts_with(builtin))
        return "__kb.preset(" + compact(keyboard->substr(builtin.size())) + ")";
    // Any other value is not put in the script; the sample URL is loaded instead, and with no URL
    // the load handler stays empty.
    if (auto url = sample_url()) return "__kb.load([" + compact(*url) + "])";
    return "";
}
} // namespace

shell::WindowSpec build_window(const std::string& label, const std::string& page,
                               const std::string& init_script) {
    shell::WindowSpec spec;
    spec.label = label;
    spec.page = page;
    spec.title = "Quillory";
    spec.init_script = init_script;
    return spec;
}

shell::WindowSpec cat_window(const std::string& init_script) {
    shell::WindowSpec spec = build_window("cat", "index.html", init_script);
    spec.width = 240;
    spec.height = 236;
    // Created hidden; open_cat_window shows it after placing it, unless the cat is hidden.
    spec.visible = false;
    spec.transparent = true;
    spec.decorated = false;
    spec.shadow = false;
    spec.always_on_top = true;
    spec.skip_taskbar = true;
    spec.resizable = false;
    return spec;
}

shell::WindowSpec framed_window(const std::string& label, const std::string& page, int width,
                                int height) {
    shell::WindowSpec spec = build_window(label, page, bridge_script());
    spec.width = width;
    spec.height = height;
    spec.centered = true;
    spec.resizable = false;
    spec.maximizable = false;
    return spec;
}

std::string cat_init_script(const std::map<std::string, json>& store,
                            const std::optional<std::string>& keyboard,
                            const std::string& keyboard_player,
                            const std::function<std::optional<std::string>()>& sample_url) {
    json store_object = json::object();
    for (const auto& [key, value] : store)
        store_object[key] = value;
    // The store's compact JSON is also a valid JavaScript literal, so the page reads it as an
    // object.
    return "window.__WT_DESKTOP = true; window.__WT_STORE = " + compact(store_object) + ";\n" +
           bridge_script() + "\n" + keyboard_player + "\n" + "addEventListener('load', () => { " +
           keyboard_line(keyboard, sample_url) + " });";
}

void close_window(App& app, const std::string& label) {
    app.shell.close_window(label);
}
