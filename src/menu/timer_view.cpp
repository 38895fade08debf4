/*
 * Reads the timer fields of the cat page's last state message into a TimerView; each field keeps
 * its default when it is missing or has the wrong type.
 */
#include "menu/timer_view.h"

using nlohmann::json;

std::string mode_label(std::string_view mode) {
    // Any other mode id, including an unknown one, gets the "Focus" label.
    if (mode == "long") return "Long break";
    if (mode == "short") return "Short break";
    return "Focus";
}

TimerView timer_view(const json& last_state) {
    TimerView view;
    if (!last_state.is_object()) return view;
    auto mode = last_state.find("mode");
    if (mode != last_state.end() && mode->is_string())
        view.mode = mode->get_ref<const std::string&>();
    view.mode_label = mode_label(view.mode);
    auto running = last_state.find("running");
    view.running = running != last_state.end() && *running == json(true);
    auto fresh = last_state.find("fresh");
    // Only a boolean `fresh` can change the default of true.
    if (fresh != last_state.end() && fresh->is_boolean()) view.fresh = fresh->get<bool>();
    auto time = last_state.find("time");
    if (time != last_state.end() && time->is_string())
        view.time = std::string_view(time->get_ref<const std::string&>());
    return view;
}
