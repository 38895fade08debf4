/*
 * Checks that timer_view reads a JSON timer state into a TimerView, taking the defaults of focus
 * mode, a "Focus" label, not running, fresh and no time for anything that is missing, of the wrong
 * type, or when the state is not an object at all. An unknown mode is kept as given but labelled
 * Focus, running counts only when it is the boolean true, and an empty time string still counts as
 * a time.
 */
#include "menu/timer_view.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using nlohmann::json;

TEST(TimerView, ReadsTheStateWithItsDefaults) {
    struct Case {
        const char* name;
        json state;
        std::string mode;
        std::string label;
        bool running;
        bool fresh;
        // nullopt here means no time was read, which differs from an empty string.
        std::optional<std::string> time;
    };
    const Case cases[] = {
        {"no state", nullptr, "focus", "Focus", false, true, std::nullopt},
        {"not an object", json::array({"long", true}), "focus", "Focus", false, true, std::nullopt},
        {"empty object", json::object(), "focus", "Focus", false, true, std::nullopt},
        {"running long break",
         {{"mode", "long"}, {"running", true}, {"fresh", false}, {"time", "04:59"}},
         "long",
         "Long break",
         true,
         false,
         "04:59"},
        {"paused short break",
         {{"mode", "short"}, {"running", false}, {"fresh", false}, {"time", ""}},
         "short",
         "Short break",
         false,
         false,
         ""},
        {"unknown mode kept, labelled Focus",
         {{"mode", "nap"}},
         "nap",
         "Focus",
         false,
         true,
         std::nullopt},
        {"wrong types read as absent",
         {{"mode", 3}, {"running", 1}, {"fresh", 0}, {"time", 90}},
         "focus",
         "Focus",
         false,
         true,
         std::nullopt},
        {"running must be true itself",
         {{"running", "true"}},
         "focus",
         "Focus",
         false,
         true,
         std::nullopt},
    };
    for (const Case& c : cases) {
        TimerView view = timer_view(c.state);
        EXPECT_EQ(view.mode, c.mode) << c.name;
        EXPECT_EQ(view.mode_label, c.label) << c.name;
        EXPECT_EQ(view.running, c.running) << c.name;
        EXPECT_EQ(view.fresh, c.fresh) << c.name;
        // The view's time is turned into a std::optional<std::string>, so an absent time compares
        // equal to nullopt and a present one by its text.
        EXPECT_EQ(view.time ? std::optional<std::string>(*view.time) : std::nullopt, c.time)
            << c.name;
    }
}
