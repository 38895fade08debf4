#include "main/onboarding.h"

#include "core/windows.h"
#include "guard/sites.h"
#include "main/cat_page.h"
#include "main/startup.h"
#include "shell/json_depth.h"
#include "update/autostart.h"

#include <array>

using nlohmann::json;

namespace {

constexpr const char* settings_key = "wt-settings";
// The page settings the tour chooses; every other stored setting stays.
constexpr std::array<const char*, 5> tour_settings = {"focus", "short", "takeover", "sound",
                                                      "coat"};

std::string compact(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The page's stored settings as an object; an empty one when absent, not a text, not JSON or
// not an object.
json stored_settings(const Prefs& prefs) {
    auto it = prefs.store.find(settings_key);
    if (it == prefs.store.end() || !it->second.is_string()) return json::object();
    json parsed = shell::parse_page_json(it->second.get_ref<const std::string&>());
    return parsed.is_object() ? parsed : json::object();
}

void apply_result(Prefs& prefs, const json& result) {
    json settings = stored_settings(prefs);
    const json* chosen = nullptr;
    if (result.is_object() && result.contains("settings") && result["settings"].is_object())
        chosen = &result["settings"];
    for (const char* key : tour_settings)
        if (chosen && chosen->contains(key)) settings[key] = (*chosen)[key];
    prefs.store[settings_key] = compact(settings);

    if (!result.is_object() || !result.contains("guard") || !result["guard"].is_object()) return;
    const json& guard = result["guard"];
    if (auto on = guard.find("on"); on != guard.end() && on->is_boolean())
        prefs.swat_on = on->get<bool>();
    if (auto style = guard.find("style"); style != guard.end() && style->is_string())
        prefs.swat_style = style->get<std::string>();
    if (auto sites = guard.find("sites"); sites != guard.end() && sites->is_array()) {
        std::vector<std::string> texts;
        for (const json& site : *sites)
            if (site.is_string()) texts.push_back(site.get<std::string>());
        prefs.sites = std::move(texts);
    }
}

json start_data(const Prefs& prefs) {
    return {{"allSites", default_sites_json()},
            {"guard",
             {{"on", prefs.swat_on.value_or(true)},
              {"sites", stored_or_default_sites(prefs.sites)},
              {"style", prefs.swat_style.value_or("warn")}}},
            {"settings", stored_settings(prefs)}};
}

} // namespace

json tour_result(const std::string& arg) {
    // Text that is not JSON, or nests too deeply to read, is handed on as a text: the tour still
    // ends, choosing nothing.
    json value = shell::parse_page_json(arg);
    if (value.is_discarded()) return arg;
    return value;
}

shell::WindowSpec onboarding_window() {
    shell::WindowSpec look = framed_window(onboarding_label, "onboarding.html", 720, 520);
    // The live cats move as the desk cat will; the page tells their frames.
    look.init_script = painting_script() + look.init_script;
    return look;
}

std::optional<std::string> open_onboarding(App& app) {
    if (auto error = build_window(app, onboarding_window())) return error;
    app.shell.set_window_event_handler(onboarding_label, [&app](const shell::WindowEvent& event) {
        on_onboarding_window_event(app, event);
    });
    return std::nullopt;
}

void finish_onboarding(App& app, const std::optional<json>& result) {
    finish_onboarding(app, result, start_companion_worker);
}

void finish_onboarding(App& app, const std::optional<json>& result, const CompanionStart& start) {
    {
        std::lock_guard lock(app.shared->host_lock);
        Prefs& prefs = app.shared->host.prefs;
        // A close request that follows the page's finish finds the tour applied already.
        if (prefs.onboarded) return;
        prefs.onboarded = true;
        if (result) apply_result(prefs, *result);
        save_prefs(*app.shared, prefs);
    }
    set_autostart(app, true);
    close_window(app, onboarding_label);
    start(app);
}

void on_onboarding_window_event(App& app, const shell::WindowEvent& event) {
    on_onboarding_window_event(app, event, start_companion_worker);
}

void on_onboarding_window_event(App& app, const shell::WindowEvent& event,
                                const CompanionStart& start) {
    if (event.kind == shell::WindowEventKind::CloseRequested)
        finish_onboarding(app, std::nullopt, start);
}

std::string onboarding_command(App& app, const std::string& cmd, const std::string& arg) {
    if (cmd == "load") {
        std::lock_guard lock(app.shared->host_lock);
        return compact(start_data(app.shared->host.prefs));
    }
    if (cmd == "finish") {
        finish_onboarding(app, tour_result(arg));
        return "";
    }
    if (cmd == "perms") return R"({"ae":true,"ax":true})";
    return "";
}
