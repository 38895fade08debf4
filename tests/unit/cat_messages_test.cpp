/*
 * Tests how the host handles each message the cat page posts through handle_wt: saved store
 * entries, the last timer state, the coat list, dragging, the keyboard click and the end of the
 * stretched overlay. CatPage opens a cat window on one 1280 by 800 monitor and clears the fake
 * shell's call log, so each test sees only the calls its own messages cause. What is kept is
 * checked by flushing the preferences and loading the file back, and malformed messages must
 * change nothing.
 */
#include "fake_shell.h"

#include "core/windows.h"

#include "main/cat_messages.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {
struct CatPage : TestApp {
    CatPage() {
        shell.monitors = {make_monitor(0, 0, 1280, 800)};
        shell.create_window(cat_window(""));
        shell.calls.clear();
    }
    // Every message is posted as coming from the window named cat.
    void post(const json& msg) { handle_wt(app, msg, "cat"); }
};
} // namespace

TEST(CatSaveMessage, StoresTheTextUnderItsKeyAndRewritesTheFile) {
    CatPage t;
    t.post({{"type", "save"}, {"key", "wt-cycle"}, {"value", "2"}});
    // The value is kept as the string given even when it is not JSON, and the later save of
    // wt-cycle replaces the earlier one.
    t.post({{"type", "save"}, {"key", "any-key"}, {"value", "not json {"}});
    t.post({{"type", "save"}, {"key", "wt-cycle"}, {"value", "3"}});
    // Flushing writes pending changes so the loaded file can be compared with the store in memory.
    flush_prefs(*t.app.shared);
    Prefs saved = load_prefs(t.dir);
    EXPECT_EQ(saved.store,
              (std::map<std::string, json>{{"any-key", "not json {"}, {"wt-cycle", "3"}}));
    EXPECT_EQ(saved.store, t.app.shared->host.prefs.store);
}

TEST(CatSaveMessage, IgnoresMessagesThatAreNotWellFormedSaves) {
    CatPage t;
    // Each is off by one point: a non-string value or key, a missing key or type, a differently
    // cased or non-string type, a message that is no object, or a cursor type.
    const json ignored[] = {
        {{"type", "save"}, {"key", "wt-cycle"}, {"value", 2}},
        {{"type", "save"}, {"key", 1}, {"value", "2"}},
        {{"type", "save"}, {"value", "2"}},
        {{"type", "Save"}, {"key", "k"}, {"value", "2"}},
        {{"type", 5}, {"key", "k"}, {"value", "2"}},
        {{"key", "k"}, {"value", "2"}},
        json::array({"save", "k", "2"}),
        "save",
        nullptr,
        {{"type", "cursor"}, {"over", true}, {"pressed", false}},
        {{"type", "cursorImages"}, {"open", "a"}, {"closed", "b"}},
    };
    for (const json& msg : ignored)
        t.post(msg);
    flush_prefs(*t.app.shared);
    // No settings file after flushing shows that none of these changed the preferences.
    EXPECT_FALSE(std::filesystem::exists(t.dir / "settings.json"));
    EXPECT_TRUE(t.app.shared->host.prefs.store.empty());
    EXPECT_TRUE(t.app.shared->host.last_state.is_null());
    EXPECT_TRUE(t.shell.calls.empty());
}

TEST(CatStateMessage, ReplacesTheLastStateWhole) {
    CatPage t;
    json first = {{"type", "state"}, {"time", "25:00"}, {"mode", "focus"}, {"running", false}};
    // The second state is stored as given, with its other fields gone, so a state replaces rather
    // than merges.
    json second = {{"type", "state"}, {"time", "oops"}};
    t.post(first);
    EXPECT_EQ(t.app.shared->host.last_state, first);
    t.post(second);
    EXPECT_EQ(t.app.shared->host.last_state, second);
    flush_prefs(*t.app.shared);
    // The state is kept in memory only and never reaches the settings file.
    EXPECT_FALSE(std::filesystem::exists(t.dir / "settings.json"));
}

TEST(CatCoatsMessage, KeepsWellFormedItemsInOrderAndEmptiesOnAMissingList) {
    CatPage t;
    // Only objects with a string id and string name are kept, extra fields allowed: tabby lacks a
    // name, ginger is no object, white's name is a number.
    t.post({{"type", "coats"},
            {"items", json::array({{{"id", "black"}, {"name", "Black"}},
                                   {{"id", "tabby"}},
                                   "ginger",
                                   {{"id", "white"}, {"name", 3}},
                                   {{"id", "blue"}, {"name", "Russian Blue"}, {"extra", 1}}})}});
    EXPECT_EQ(t.app.shared->host.coats, (std::vector<std::pair<std::string, std::string>>{
                                            {"black", "Black"}, {"blue", "Russian Blue"}}));
    // A coats message without items empties the list.
    t.post({{"type", "coats"}});
    EXPECT_TRUE(t.app.shared->host.coats.empty());
}

TEST(CatDragMessage, StartsTheDragOnlyForTrueAndNotWhileStretched) {
    CatPage t;
    // Only the boolean true starts a drag; false, the string and the number do nothing.
    t.post({{"type", "drag"}, {"on", false}});
    t.post({{"type", "drag"}, {"on", "true"}});
    t.post({{"type", "drag"}, {"on", 1}});
    EXPECT_TRUE(t.shell.calls.empty());

    t.post({{"type", "expand"}});
    // Cleared so that only the drag's own calls are checked.
    t.shell.calls.clear();
    t.post({{"type", "drag"}, {"on", true}});
    EXPECT_TRUE(t.shell.calls.empty());

    t.post({{"type", "compact"}});
    t.shell.calls.clear();
    t.post({{"type", "drag"}, {"on", true}});
    EXPECT_EQ(t.shell.calls, std::vector<std::string>{"drag cat"});
}

TEST(CatKeyboardSoundMessage, PlaysAClickInTheCallingWindowOnlyWithAKeyboardSoundChosen) {
    CatPage t;
    // No keyboard sound is chosen yet, so nothing is played.
    t.post({{"type", "keyboardSound"}});
    EXPECT_TRUE(t.shell.evals.empty());

    t.app.shared->host.prefs.keyboard = "builtin:classic";
    t.post({{"type", "keyboardSound"}});
    ASSERT_EQ(t.shell.evals.size(), 1u);
    // The click is played by a script evaluated in the window that posted the message.
    EXPECT_EQ(t.shell.evals[0],
              (std::pair<std::string, std::string>{"cat", "window.__kb && __kb.play()"}));
}

TEST(CatOverlayPaintedMessage, ShowsTheStretchedWindowOnlyForAWellFormedSize) {
    CatPage t;
    // Expanding veils the window until its overlay reports being painted.
    t.post({{"type", "expand"}});
    ASSERT_TRUE(t.shell.windows["cat"].veiled);
    // A missing or non-numeric size, a missing height, or 240 by 236 instead of the 1280 by 800
    // monitor, all leave the window veiled.
    const json ignored[] = {
        {{"type", "overlayPainted"}},
        {{"type", "overlayPainted"}, {"width", "1280"}, {"height", 800}},
        {{"type", "overlayPainted"}, {"width", 1280}},
        {{"type", "overlayPainted"}, {"width", 240}, {"height", 236}},
    };
    for (const json& msg : ignored) {
        t.post(msg);
        EXPECT_TRUE(t.shell.windows["cat"].veiled) << msg.dump();
    }
    t.post({{"type", "overlayPainted"}, {"width", 1280}, {"height", 800}});
    EXPECT_FALSE(t.shell.windows["cat"].veiled);
}
