// What the cat page's last `state` message says of the timer, read once for the tray and the
// panel's menu.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

struct TimerView {
    // The views point into the message read: use the record while that message stays as it is.
    std::string_view mode = "focus"; // the page's mode id, "focus" when absent or not a string
    std::string mode_label = "Focus";
    bool running = false;                 // only a true `running` counts
    bool fresh = true;                    // unless `fresh` is a boolean saying otherwise
    std::optional<std::string_view> time; // nothing when absent or not a string
};

// "Long break" for "long", "Short break" for "short", else "Focus".
std::string mode_label(std::string_view mode);

// The timer in `last_state` (any JSON; anything but an object reads as no state).
TimerView timer_view(const nlohmann::json& last_state);
