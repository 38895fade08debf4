/*
 * Checks the menu that menu_model builds from one HostState snapshot: the fixed top-level entries
 * in their order, the labels and ticks taken from the page's last timer and settings state and
 * from Prefs, which entries are enabled, and the action each entry carries. The helpers build a
 * HostState from a state JSON, preferences, a login flag and an update status. They then read back
 * labels, ticked children, and the script that a Js action sends to the cat window. menu_to_json
 * is checked for the shape handed to the page, and build_menu_model for reading the shared host
 * state.
 */
#include "fake_shell.h"

#include "menu/menu_model.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace menu_action;

namespace {

// Every other HostState field keeps its default, so the coat list is empty unless a test fills
// host.coats itself.
std::vector<MenuEntry> model_for(const json& state, Prefs prefs = {}, bool open_at_login = false,
                                 UpdateStatus update = UpdateIdle{}) {
    HostState host;
    host.prefs = std::move(prefs);
    host.last_state = state;
    host.update_status = std::move(update);
    return menu_model(host, open_at_login);
}

// Wraps the settings in the state of a fresh, stopped focus period, so that settings cases leave
// the status line and the Start entry as they are with no state at all.
json state_with(const json& settings) {
    return {{"mode", "focus"},
            {"running", false},
            {"fresh", true},
            {"time", "25:00"},
            {"settings", settings}};
}

// Separators come back as empty strings, which is how the expected list shows them.
std::vector<std::string> labels(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.label);
    return out;
}

// Only direct children are looked at, so an entry with no children yields an empty list.
std::vector<std::string> on_labels(const MenuEntry& entry) {
    std::vector<std::string> out;
    for (const auto& e : entry.children)
        if (e.on) out.push_back(e.label);
    return out;
}

// The three markers tell apart the ways a call can miss: no action, an action that is not Js, or a
// Js call for another window or without the guard. For example, a script "window.WT &&
// WT.toggle()" for window "cat" yields "toggle()".
std::string js_of(const MenuEntry& entry) {
    if (!entry.action) return "(none)";
    // Every call of the menu goes to the cat page's `WT`: what follows its guard.
    if (auto* js = std::get_if<Js>(&*entry.action)) {
        const std::string guard = "window.WT && WT.";
        if (js->call.window != "cat" || !js->call.script.starts_with(guard)) return "(not WT)";
        return js->call.script.substr(guard.size());
    }
    return "(not js)";
}

} // namespace

// A null state leaves every value at its default: the time shows as an en dash, the lengths read 0
// min and the goal reads 4. The size is asserted first, because the checks below index up to 28.
TEST(MenuModel, HasTheTwentyNineEntriesInTheirOrder) {
    auto model = model_for(nullptr);
    ASSERT_EQ(model.size(), menu_top_level_count);
    EXPECT_EQ(labels(model), (std::vector<std::string>{"Focus \u00b7 \u2013",
                                                       "Start",
                                                       "Reset",
                                                       "Skip to break",
                                                       "Switch to",
                                                       "",
                                                       "Show cat on desktop",
                                                       "Move cat to bottom-right corner",
                                                       "Coat",
                                                       "Headwear",
                                                       "Eyewear",
                                                       "Neckwear",
                                                       "Remove all accessories",
                                                       "",
                                                       "Focus: 0 min",
                                                       "Short break: 0 min",
                                                       "Long break: 0 min",
                                                       "Daily goal: 4 sessions",
                                                       "Long break every: 0 sessions",
                                                       "Cat lies across the screen on breaks",
                                                       "Sounds",
                                                       "Keyboard Sound",
                                                       "Start next focus on its own",
                                                       "Show the key the cat presses",
                                                       "Doom-scroll guard",
                                                       "Open at login",
                                                       "",
                                                       "Check for Updates\u2026",
                                                       "Quit Quillory"}));
    // These three separators split the timer, cat, settings and application sections.
    for (std::size_t i : {5, 13, 26})
        EXPECT_TRUE(model[i].sep) << i;
    // The status line only informs, so it is disabled and carries no action.
    EXPECT_FALSE(model[0].en);
    EXPECT_FALSE(model[0].action);
    EXPECT_EQ(on_labels(model[4]), std::vector<std::string>{"Focus"});
    EXPECT_EQ(js_of(model[1]), "toggle()");
    EXPECT_EQ(js_of(model[2]), "reset()");
    EXPECT_EQ(js_of(model[3]), "skip()");
    EXPECT_EQ(js_of(model[4].children[1]), "mode(\"short\")");
    EXPECT_EQ(js_of(model[12]), "accessory(\"clear\")");
    // Quit is a native action, so it is compared as a MenuAction value and not through js_of.
    EXPECT_EQ(model[28].action, MenuAction(Quit{}));
}

// The status joins the mode name and the time with a middle dot and adds "paused" only when the
// timer is stopped and not fresh. For example, short, stopped, not fresh, "3:10" gives "Short
// break · 3:10 · paused" and "Resume". The skip entry names focus during breaks and break during
// focus. An array in place of an object falls back to every default.
TEST(MenuModel, StatusLineAndStartEntryFollowTheTimer) {
    struct Case {
        json state;
        std::string status, go, skip, mode_on;
    };
    const Case cases[] = {
        {{{"mode", "short"}, {"running", false}, {"fresh", false}, {"time", "3:10"}},
         "Short break \u00b7 3:10 \u00b7 paused",
         "Resume",
         "Skip to focus",
         "Short break"},
        {{{"mode", "long"}, {"running", true}, {"fresh", false}, {"time", "9:59"}},
         "Long break \u00b7 9:59",
         "Pause",
         "Skip to focus",
         "Long break"},
        // A mistyped field takes its default: running false, fresh true, time "–".
        {{{"mode", 3}, {"running", "yes"}, {"fresh", 0}, {"time", 7}},
         "Focus \u00b7 \u2013",
         "Start",
         "Skip to break",
         "Focus"},
        {json::array({1, 2}), "Focus \u00b7 \u2013", "Start", "Skip to break", "Focus"},
    };
    for (const Case& c : cases) {
        auto model = model_for(c.state);
        EXPECT_EQ(model[0].label, c.status) << c.state;
        EXPECT_EQ(model[1].label, c.go) << c.state;
        EXPECT_EQ(model[3].label, c.skip) << c.state;
        EXPECT_EQ(on_labels(model[4]), std::vector<std::string>{c.mode_on}) << c.state;
    }
}

// The goal comes from Prefs and the lengths come from the page settings. Any integer shows in the
// label as stored, even a negative one, but a child is ticked only when the value equals one of
// its presets: 7 ticks nothing, while 12 ticks "12 sessions". A fraction, a string, or an unsigned
// value beyond the int64 range reads as 0.
TEST(MenuModel, OddGoalAndLengthValuesShowAsStoredWithNoChildTicked) {
    struct Case {
        std::optional<int64_t> goal;
        json settings;
        std::size_t index;
        std::string label;
        std::vector<std::string> ticked;
    };
    const Case cases[] = {
        {7, {}, 17, "Daily goal: 7 sessions", {}},
        {std::nullopt, {}, 17, "Daily goal: 4 sessions", {"4 sessions"}},
        {-3, {}, 17, "Daily goal: -3 sessions", {}},
        {12, {}, 17, "Daily goal: 12 sessions", {"12 sessions"}},
        {{}, {{"every", 8}}, 18, "Long break every: 8 sessions", {}},
        {{}, {{"every", 3}}, 18, "Long break every: 3 sessions", {"3 sessions"}},
        {{}, {{"focus", 35}}, 14, "Focus: 35 min", {}},
        {{}, {{"focus", 25}}, 14, "Focus: 25 min", {"25 minutes"}},
        {{}, {{"focus", 25.5}}, 14, "Focus: 0 min", {}},
        {{}, {{"focus", "25"}}, 14, "Focus: 0 min", {}},
        {{}, {{"short", -5}}, 15, "Short break: -5 min", {}},
        {{}, {{"long", json(18446744073709551615ull)}}, 16, "Long break: 0 min", {}},
        {{}, {{"long", 30}}, 16, "Long break: 30 min", {"30 minutes"}},
    };
    for (const Case& c : cases) {
        Prefs prefs;
        prefs.goal = c.goal;
        auto model = model_for(state_with(c.settings), prefs);
        EXPECT_EQ(model[c.index].label, c.label);
        EXPECT_EQ(on_labels(model[c.index]), c.ticked) << c.label;
    }
    // Children send fixed values. The goal lives in Prefs, so its children carry a SetGoal action
    // in place of a page script; the sixth child sets 8.
    auto model = model_for(nullptr);
    EXPECT_EQ(js_of(model[14].children[2]), "set(\"focus\", 25)");
    EXPECT_EQ(js_of(model[18].children[0]), "set(\"every\", 2)");
    EXPECT_EQ(model[17].children[5].action, MenuAction(SetGoal{8}));
    EXPECT_EQ(labels(model[15].children),
              (std::vector<std::string>{"3 minutes", "5 minutes", "10 minutes", "15 minutes"}));
}

// A switch shows on only for JSON true; a string or a number shows off. Its action sends the
// negation of what it shows, so "yes" shows off and sends true, and a click flips what the user
// sees.
TEST(MenuModel, SettingsSwitchesSendTheOppositeOfWhatTheyShow) {
    struct Case {
        json value;
        bool on;
        std::string call;
    };
    const Case cases[] = {{true, true, "set(\"sound\", false)"},
                          {false, false, "set(\"sound\", true)"},
                          {"yes", false, "set(\"sound\", true)"},
                          {1, false, "set(\"sound\", true)"}};
    for (const Case& c : cases) {
        auto model = model_for(state_with({{"sound", c.value}}));
        EXPECT_TRUE(model[20].toggle);
        EXPECT_EQ(model[20].on, c.on) << c.value;
        EXPECT_EQ(js_of(model[20]), c.call) << c.value;
    }
    // The same rule holds for the other switches: keypop is false, so it sends true.
    auto model = model_for(state_with({{"takeover", true}, {"auto", true}, {"keypop", false}}));
    EXPECT_EQ(js_of(model[19]), "set(\"takeover\", false)");
    EXPECT_EQ(js_of(model[22]), "set(\"auto\", false)");
    EXPECT_EQ(js_of(model[23]), "set(\"keypop\", true)");
}

// The guard submenu holds, in order, the switch, a separator, three styles, a separator and the
// edit entry. With the guard off, the styles are disabled but the chosen style stays ticked, so
// the choice still shows. The default Prefs tick the warn style.
TEST(MenuModel, GuardOffDisablesTheStylesButKeepsThemListed) {
    Prefs off;
    off.swat_on = false;
    off.swat_style = "strict";
    for (const auto& [prefs, guard_on, style] :
         {std::tuple{Prefs{}, true, "Warn first, then close the tab"},
          std::tuple{off, false, "Strict: close right away"}}) {
        auto guard = model_for(nullptr, prefs)[24];
        ASSERT_EQ(guard.children.size(), 7u);
        EXPECT_EQ(guard.children[0].on, guard_on);
        EXPECT_TRUE(guard.children[0].en);
        EXPECT_TRUE(guard.children[1].sep && guard.children[5].sep);
        for (std::size_t i = 2; i <= 4; ++i)
            EXPECT_EQ(guard.children[i].en, guard_on) << i;
        std::vector<std::string> expected_on;
        if (guard_on) expected_on.push_back("Swat distracting tabs during focus");
        expected_on.push_back(style);
        EXPECT_EQ(on_labels(guard), expected_on);
        EXPECT_EQ(guard.children[6].label, "Edit distracting sites\u2026");
        EXPECT_TRUE(guard.children[6].en);
    }
}

// The presets come first, then the user's own file name when one is set, then the file chooser. A
// "builtin:" value ticks the matching preset, an unknown builtin ticks nothing, and no value ticks
// Off.
TEST(MenuModel, KeyboardSubmenuShowsTheUsersOwnSample) {
    struct Case {
        std::optional<std::string> keyboard;
        std::vector<std::string> labels;
        std::vector<std::string> ticked;
    };
    const std::vector<std::string> presets = {"Off", "Classic", "Deep", "Crisp", "Soft"};
    auto with = [&](std::vector<std::string> extra) {
        auto all = presets;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    const Case cases[] = {
        {std::nullopt, with({"Choose Audio File\u2026"}), {"Off"}},
        {"builtin:deep", with({"Choose Audio File\u2026"}), {"Deep"}},
        {"builtin:loud", with({"Choose Audio File\u2026"}), {}},
        {"purr.wav", with({"purr.wav", "Choose Audio File\u2026"}), {"purr.wav"}},
    };
    for (const Case& c : cases) {
        Prefs prefs;
        prefs.keyboard = c.keyboard;
        auto keyboard = model_for(nullptr, prefs)[21];
        EXPECT_EQ(labels(keyboard.children), c.labels);
        EXPECT_EQ(on_labels(keyboard), c.ticked);
    }
    // The own-file line at index 5 only shows the current choice: it is disabled and has no
    // action. Presets send their name without the prefix, and Off sends an empty SetKeyboardSound.
    Prefs own;
    own.keyboard = "purr.wav";
    auto keyboard = model_for(nullptr, own)[21];
    EXPECT_FALSE(keyboard.children[5].en);
    EXPECT_FALSE(keyboard.children[5].action);
    EXPECT_EQ(keyboard.children[2].action, MenuAction(SetKeyboardSound{"deep"}));
    EXPECT_EQ(keyboard.children[0].action, MenuAction(SetKeyboardSound{}));
    EXPECT_EQ(keyboard.children[6].action, MenuAction(ChooseKeyboardFile{}));
}

TEST(MenuModel, CoatsArriveFromTheCatPageAndTheirIdsStayData) {
    HostState host;
    // With no coats known, the Coat entry still exists and serialises with an empty "sub" list.
    auto empty = menu_model(host, false);
    EXPECT_TRUE(empty[8].children.empty());
    EXPECT_EQ(menu_to_json(empty)[8].dump(),
              R"({"en":true,"on":false,"sub":[],"t":"Coat","toggle":false})");

    // An id holding quotes, a backslash and a non-ASCII line-separator character checks that ids
    // reach the script only as encoded data.
    const std::string hostile = "x');alert(1);('\"\\\u2028";
    host.coats = {{"black", "Black"}, {"ginger", "Ginger"}, {hostile, "Odd"}};
    host.last_state = state_with({{"coat", "ginger"}});
    auto model = menu_model(host, false);
    EXPECT_EQ(labels(model[8].children), (std::vector<std::string>{"Black", "Ginger", "Odd"}));
    EXPECT_EQ(on_labels(model[8]), std::vector<std::string>{"Ginger"});
    EXPECT_EQ(js_of(model[8].children[1]), "coat(\"ginger\")");
    // The odd id is one JSON string argument, ASCII only, that reads back as the id itself.
    std::string call = js_of(model[8].children[2]);
    ASSERT_TRUE(call.starts_with("coat(") && call.ends_with(")"));
    // This strips "coat(" (5 characters) and the closing ")": for "coat(\"ginger\")", 14
    // characters long, substr(5, 8) leaves "\"ginger\"".
    std::string argument = call.substr(5, call.size() - 6);
    EXPECT_EQ(json::parse(argument), json(hostile));
    // Every byte must be ASCII and no raw newline may appear, so any non-ASCII character in an id
    // must arrive escaped.
    for (char c : argument)
        EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80 && c != '\n');

    // With no page state, the first coat in the list is the ticked one.
    host.last_state = nullptr;
    EXPECT_EQ(on_labels(menu_model(host, false)[8]), std::vector<std::string>{"Black"});
}

TEST(MenuModel, AccessorySlotsTickTheWornItemOrNone) {
    // Each slot has nine children, "None" first, and None sends an empty item id.
    auto bare = model_for(nullptr);
    for (std::size_t i : {9, 10, 11}) {
        ASSERT_EQ(bare[i].children.size(), 9u);
        EXPECT_EQ(on_labels(bare[i]), std::vector<std::string>{"None"});
    }
    EXPECT_EQ(js_of(bare[9].children[0]), "accessory(\"headwear\", \"\")");
    EXPECT_EQ(js_of(bare[10].children[8]), "accessory(\"eyewear\", \"eyepatch\")");
    EXPECT_EQ(bare[11].children[8].label, "Sailor collar");

    // A worn id maps to its display name ("beret" to "Berry beret"), and a value that is not a
    // string ticks None.
    auto dressed = model_for(state_with({{"headwear", "beret"}, {"eyewear", 5}}));
    EXPECT_EQ(on_labels(dressed[9]), std::vector<std::string>{"Berry beret"});
    EXPECT_EQ(on_labels(dressed[10]), std::vector<std::string>{"None"});
}

// The cat switch shows the inverse of cat_hidden. Open at login follows the open_at_login
// argument, not Prefs. The update entry's label, enabled state and action follow the UpdateStatus:
// available names the version and installs it, installing is disabled with no action, and idle
// offers a check.
TEST(MenuModel, CatAndLoginSwitchesAndTheUpdateEntry) {
    Prefs hidden;
    hidden.cat_hidden = true;
    auto model = model_for(nullptr, hidden, true);
    EXPECT_FALSE(model[6].on);
    EXPECT_TRUE(model[6].toggle);
    EXPECT_TRUE(model[25].on);
    EXPECT_TRUE(model[25].toggle);
    EXPECT_TRUE(model_for(nullptr)[6].on);
    EXPECT_FALSE(model_for(nullptr)[25].on);

    auto available = model_for(nullptr, {}, false, UpdateAvailable{{"1.4.0", 140, "ab", "u"}});
    EXPECT_EQ(available[27].label, "Update to Quillory 1.4.0\u2026");
    EXPECT_EQ(available[27].action, MenuAction(InstallUpdate{}));
    auto installing = model_for(nullptr, {}, false, UpdateInstalling{});
    EXPECT_EQ(installing[27].label, "Updating\u2026");
    EXPECT_FALSE(installing[27].en);
    EXPECT_FALSE(installing[27].action);
    EXPECT_EQ(model_for(nullptr)[27].action, MenuAction(CheckForUpdates{}));
}

// Keyboard sounds are listed before their feature exists, but cannot be chosen; an available
// update can.
TEST(MenuModel, OnlyTheStatusLineAndTheOwnSampleLineAreDisabled) {
    // The walk recurses through every level of children, and std::function lets the lambda call
    // itself. With the guard on by default and an update available, only the status line and the
    // own-file line may show up disabled.
    Prefs prefs;
    prefs.keyboard = "purr.wav";
    auto model = model_for(nullptr, prefs, false, UpdateAvailable{{"1.4.0", 140, "ab", "u"}});
    std::vector<std::string> disabled;
    std::function<void(const std::vector<MenuEntry>&)> walk = [&](const auto& entries) {
        for (const auto& e : entries) {
            if (!e.sep && !e.en) disabled.push_back(e.label);
            walk(e.children);
        }
    };
    walk(model);
    EXPECT_EQ(disabled, (std::vector<std::string>{"Focus \u00b7 \u2013", "purr.wav"}));
}

// Separators shrink to {"sep":true}. Other entries carry en, on, t and toggle in sorted key order,
// plus "sub" only on submenu entries. Actions are never serialised, which is why searching for
// "reset()" must fail.
TEST(MenuToJson, SeparatorsAndEntriesWithSortedKeysAndNoActions) {
    auto json_model = menu_to_json(model_for(nullptr));
    ASSERT_EQ(json_model.size(), menu_top_level_count);
    EXPECT_EQ(json_model[5].dump(), R"({"sep":true})");
    EXPECT_EQ(json_model[2].dump(), R"({"en":true,"on":false,"t":"Reset","toggle":false})");
    EXPECT_EQ(json_model[0].dump(), "{\"en\":false,\"on\":false,\"t\":\"Focus \u00b7 "
                                    "\u2013\",\"toggle\":false}");
    EXPECT_EQ(json_model[4]["sub"][0].dump(),
              R"({"en":true,"on":true,"t":"Focus","toggle":false})");
    EXPECT_EQ(json_model[24]["sub"][1].dump(), R"({"sep":true})");
    EXPECT_FALSE(json_model[12].contains("sub"));
    EXPECT_TRUE(json_model[6]["toggle"].get<bool>());
    EXPECT_EQ(json_model.dump().find("reset()"), std::string::npos);
}

// The writes happen under host_lock in their own block, so the lock is released before
// build_menu_model reads the shared state. Running and fresh are absent, so they default to
// stopped and fresh, and no "paused" appears.
TEST(MenuModel, BuildReadsTheSharedState) {
    TestApp t;
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.prefs.goal = 6;
        t.app.shared->host.last_state = {{"mode", "long"}, {"time", "1:00"}};
    }
    auto model = build_menu_model(t.app);
    EXPECT_EQ(model[17].label, "Daily goal: 6 sessions");
    EXPECT_EQ(model[0].label, "Long break \u00b7 1:00");
}
