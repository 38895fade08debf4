#include "fake_input.h"
#include "fake_shell.h"

#include "main/input_hooks.h"
#include "main/input_relay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int key_a = 30, key_b = 48, key_right_ctrl = 97, key_f13 = 183, key_f16 = 186;

// What the hook side puts on the channel for a run of raw input.
std::vector<InputEvent> hooked(const std::vector<shell::RawInput>& script) {
    KeyDownFlags flags;
    std::vector<InputEvent> out;
    for (const auto& raw : script)
        if (auto event = hook_input(raw, flags)) out.push_back(*event);
    return out;
}

// A cat window on a fake shell, with the program's own windows told by a fake input source.
struct RelayRig {
    TestApp t;
    FakeInputSource input;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    RelayRig() {
        t.shell.windows["cat"];
        t.app.input = &input;
    }

    std::vector<std::string> cat_calls() const {
        std::vector<std::string> calls;
        for (const auto& [label, script] : t.shell.evals)
            if (label == "cat") calls.push_back(script);
        return calls;
    }
    void relay(const InputEvent& event, std::chrono::milliseconds at = 0ms) {
        relay_input(t.app, event, start + at);
    }
    // Runs the work handed to the main loop so far, as its next turn would.
    void run_main() { t.shell.fire_timers(); }
    // The key batches the page got so far, after the main loop's next turn.
    std::vector<std::vector<std::string>> keys_sent() {
        run_main();
        std::vector<std::vector<std::string>> batches;
        for (const auto& call : t.shell.page_calls) {
            EXPECT_EQ(call.label, "cat");
            EXPECT_EQ(call.function, "WT.keys");
            batches.push_back(call.texts);
        }
        return batches;
    }
};

struct RelayFixture : ::testing::Test, RelayRig {};

} // namespace

TEST(InputHooks, KeyPressesAreRelayedOncePerHold) {
    struct Case {
        const char* name;
        std::vector<shell::RawInput> script;
        std::vector<InputEvent> expected;
    };
    const Case cases[] = {
        {"held key with the keyboard's repeats",
         {key_down(key_a), key_down(key_a), key_down(key_a), key_up(key_a)},
         {KeyInput{key_a}}},
        {"repeats the source marks as such",
         {key_down(key_a), key_down(key_a, false, true), key_up(key_a)},
         {KeyInput{key_a}}},
        {"released and pressed again",
         {key_down(key_a), key_up(key_a), key_down(key_a), key_up(key_a)},
         {KeyInput{key_a}, KeyInput{key_a}}},
        {"two keys held together",
         {key_down(key_a), key_down(key_b), key_down(key_a), key_up(key_b), key_up(key_a)},
         {KeyInput{key_a}, KeyInput{key_b}}},
        {"injected press and its repeats", {key_down(key_a, true), key_down(key_a)}, {}},
        {"a real press after an injected one is released",
         {key_down(key_a, true), key_up(key_a, true), key_down(key_a)},
         {KeyInput{key_a}}},
        {"a release alone", {key_up(key_a)}, {}},
        {"codes outside the table of held keys", {key_down(-1), key_down(5000)}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hooked(c.script), c.expected) << c.name;
}

TEST(InputHooks, ButtonsBecomeClicksAndWheelTurns) {
    struct Case {
        int button;
        std::optional<InputEvent> expected;
    };
    const Case cases[] = {
        {1, ClickInput{0, {10, 20}}},
        {3, ClickInput{1, {10, 20}}},
        {4, WheelInput{120}},
        {5, WheelInput{-120}},
        {2, std::nullopt},
        {6, std::nullopt},
        {7, std::nullopt},
        {8, std::nullopt},
    };
    for (const auto& c : cases) {
        KeyDownFlags flags;
        EXPECT_EQ(hook_input(button(c.button, 10, 20), flags), c.expected) << c.button;
    }
}

// From the fake source through the hook thread's loop and the process-wide sender cell to the
// relay's page calls. The cell holds one channel until that one is released.
TEST(InputHooks, HookLoopSendsToTheStoredSenderOnly) {
    RelayRig rig;
    FakeInputSource& source = rig.input;
    source.script = {key_down(key_a), key_up(key_a)};
    input_hook_loop(source); // nothing stored yet: dropped
    EXPECT_EQ(input_sender(), nullptr);

    InputChannel channel, other;
    EXPECT_TRUE(store_input_sender(channel));
    EXPECT_FALSE(store_input_sender(other));
    EXPECT_EQ(input_sender(), &channel);

    source.script = {key_down(key_b), key_down(key_b),       button(1, 5, 6),    button(4),
                     key_up(key_b),   key_down(key_a, true), key_up(key_a, true)};
    input_hook_loop(source);
    release_input_sender(other); // not the one held: nothing changes
    EXPECT_EQ(input_sender(), &channel);
    release_input_sender(channel);
    EXPECT_EQ(input_sender(), nullptr);
    input_hook_loop(source); // released: dropped again
    close_input(channel);
    input_relay_loop(rig.t.app, channel);
    EXPECT_EQ(rig.cat_calls(),
              (std::vector<std::string>{"window.WT && WT.click(0)", "window.WT && WT.scroll(-1)"}));
    EXPECT_EQ(rig.keys_sent(), std::vector<std::vector<std::string>>{{"KeyB"}});
}

// Pointer moves are no input events: they go to the callback the hook thread was given, and
// nothing reaches the channel for them.
TEST(InputHooks, PointerMovesGoToTheirCallbackOnly) {
    RelayRig rig;
    InputChannel channel;
    ASSERT_TRUE(store_input_sender(channel));
    // The hook thread's table of held keys lives as long as the process: every press is released.
    rig.input.script = {motion(),      key_down(key_a), motion(),
                        key_up(key_a), motion(),        button(1, 2, 3)};
    int moves = 0;
    input_hook_loop(rig.input, [&moves] { ++moves; });
    rig.input.script = {motion()};
    input_hook_loop(rig.input); // without a callback: dropped
    release_input_sender(channel);
    close_input(channel);
    std::vector<InputEvent> received;
    while (auto event = receive_input(channel))
        received.push_back(*event);
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(received, (std::vector<InputEvent>{KeyInput{key_a}, ClickInput{0, {2, 3}}}));
}

TEST_F(RelayFixture, KeysBecomeKeyNamesForThePage) {
    relay(KeyInput{key_a});
    relay(KeyInput{key_right_ctrl});
    relay(KeyInput{key_f13});
    relay(KeyInput{key_f16});
    EXPECT_TRUE(cat_calls().empty()); // no script text per key
    EXPECT_EQ(keys_sent(), (std::vector<std::vector<std::string>>{{"KeyA", "ControlLeft", "F13"}}));
}

// Each key goes to the page as it comes, in the main loop's next turn: typing at ten keys a second
// calls the page ten times, one key each, whether a keyboard sound is chosen or not. Nothing is
// held back.
TEST(KeyHandOver, EachKeyGoesInTheMainLoopsNextTurn) {
    for (bool sound : {false, true}) {
        SCOPED_TRACE(sound ? "with a keyboard sound" : "without a keyboard sound");
        RelayRig rig;
        if (sound) rig.t.app.shared->host.prefs.keyboard = "builtin:classic";
        std::vector<std::vector<std::string>> expected;
        for (int i = 0; i < 10; ++i) {
            rig.relay(KeyInput{i % 2 ? key_a : key_b}, i * 100ms);
            ASSERT_EQ(rig.t.shell.timers.size(), 1u);
            EXPECT_EQ(rig.t.shell.timers[0].due, 0ms);
            EXPECT_EQ(rig.t.shell.page_calls.size(), expected.size()); // not before that turn
            expected.push_back({i % 2 ? "KeyA" : "KeyB"});
            EXPECT_EQ(rig.keys_sent(), expected);
        }
    }
}

// Keys that come before the main loop's turn (a burst while it was busy) join the hand-over on its
// way, oldest first; the next key after it opens a new one.
TEST(KeyHandOver, KeysBeforeTheTurnJoinIt) {
    RelayRig rig;
    rig.relay(KeyInput{key_b});
    rig.relay(KeyInput{key_a}, 5ms);
    rig.relay(KeyInput{key_a}, 10ms);
    EXPECT_EQ(rig.t.shell.timers.size(), 1u);
    EXPECT_TRUE(rig.t.shell.page_calls.empty());
    EXPECT_EQ(rig.keys_sent(), (std::vector<std::vector<std::string>>{{"KeyB", "KeyA", "KeyA"}}));
    rig.relay(KeyInput{key_right_ctrl}, 40ms);
    EXPECT_EQ(rig.t.shell.timers.size(), 1u);
    EXPECT_EQ(rig.keys_sent(),
              (std::vector<std::vector<std::string>>{{"KeyB", "KeyA", "KeyA"}, {"ControlLeft"}}));
    rig.run_main();
    EXPECT_EQ(rig.t.shell.page_calls.size(), 2u); // a turn without keys calls nothing
}

// Keys without a name go nowhere; clicks and wheel turns go at once, each by itself.
TEST_F(RelayFixture, ClicksAndWheelTurnsAreNotGathered) {
    relay(KeyInput{key_f16});
    EXPECT_TRUE(t.shell.timers.empty());
    relay(KeyInput{key_a});
    relay(ClickInput{0, {5, 5}});
    relay(WheelInput{120});
    EXPECT_EQ(cat_calls(),
              (std::vector<std::string>{"window.WT && WT.click(0)", "window.WT && WT.scroll(-1)"}));
    EXPECT_EQ(keys_sent(), std::vector<std::vector<std::string>>{{"KeyA"}});
}

// A stretch that begins while keys are gathered drops them, as it drops keys pressed during it.
TEST_F(RelayFixture, KeysGatheredBeforeAStretchAreDroppedWhenItBegins) {
    relay(KeyInput{key_a});
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.takeover = Takeover{{10, 10}, {240, 236}};
    }
    EXPECT_TRUE(keys_sent().empty());
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.takeover.reset();
    }
    relay(KeyInput{key_b});
    EXPECT_EQ(keys_sent(), std::vector<std::vector<std::string>>{{"KeyB"}}); // not replayed
}

TEST_F(RelayFixture, ClicksOnTheProgramsOwnWindowsAreDropped) {
    input.own_windows = {{1000, 500, 240, 236}};
    relay(ClickInput{0, {10, 10}});    // desktop
    relay(ClickInput{1, {999, 600}});  // just left of the cat
    relay(ClickInput{0, {1000, 500}}); // the cat's corner
    relay(ClickInput{1, {1239, 735}}); // the cat's far corner
    relay(ClickInput{0, {1240, 600}}); // just right of it
    EXPECT_EQ(cat_calls(),
              (std::vector<std::string>{"window.WT && WT.click(0)", "window.WT && WT.click(1)",
                                        "window.WT && WT.click(0)"}));
}

TEST_F(RelayFixture, ClicksAreRelayedWhenNoOwnerCanBeAsked) {
    t.app.input = nullptr;
    relay(ClickInput{1, {1000, 500}});
    EXPECT_EQ(cat_calls(), std::vector<std::string>{"window.WT && WT.click(1)"});
}

TEST_F(RelayFixture, WheelTurnsAreThinnedTo60ms) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::chrono::milliseconds, int>> turns; // (when, delta)
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"two notches 30 ms apart", {{0ms, -120}, {30ms, -120}}, {"scroll(1)"}},
        {"two notches 60 ms apart", {{0ms, -120}, {60ms, -120}}, {"scroll(1)", "scroll(1)"}},
        {"away from the user", {{0ms, 120}, {100ms, 120}}, {"scroll(-1)", "scroll(-1)"}},
        // A dropped turn does not move the mark: 0 relayed, 40 dropped, 70 relayed.
        {"dropped turns are not counted",
         {{0ms, -120}, {40ms, 120}, {70ms, 120}},
         {"scroll(1)", "scroll(-1)"}},
    };
    for (const auto& c : cases) {
        RelayRig f;
        for (const auto& [at, delta] : c.turns)
            f.relay(WheelInput{delta}, at);
        std::vector<std::string> expected;
        for (const auto& call : c.expected)
            expected.push_back("window.WT && WT." + call);
        EXPECT_EQ(f.cat_calls(), expected) << c.name;
    }
}

TEST_F(RelayFixture, NothingIsRelayedWhileTheCatLiesAcrossTheScreen) {
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.takeover = Takeover{{10, 10}, {240, 236}};
    }
    relay(KeyInput{key_a});
    relay(ClickInput{0, {5, 5}});
    relay(WheelInput{-120});
    EXPECT_TRUE(cat_calls().empty());
    EXPECT_TRUE(t.shell.timers.empty());
    {
        std::lock_guard lock(t.app.shared->host_lock);
        EXPECT_FALSE(t.app.shared->host.last_wheel.has_value());
        t.app.shared->host.takeover.reset();
    }
    relay(WheelInput{-120}, 10ms); // the turn during the stretch left no mark
    EXPECT_EQ(cat_calls(), std::vector<std::string>{"window.WT && WT.scroll(1)"});
}

TEST_F(RelayFixture, HiddenCatStillGetsCallsButAMissingOneDoesNot) {
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.prefs.cat_hidden = true;
    }
    relay(KeyInput{key_a});
    EXPECT_EQ(keys_sent().size(), 1u);
    relay(KeyInput{key_a});
    t.shell.windows.erase("cat");
    EXPECT_EQ(keys_sent().size(), 1u);
}

TEST_F(RelayFixture, RelayLoopKeepsOrderAndEndsWithTheChannel) {
    InputChannel channel;
    send_input(channel, KeyInput{key_a});
    send_input(channel, ClickInput{1, {1, 1}});
    send_input(channel, KeyInput{key_b});
    close_input(channel);
    send_input(channel, KeyInput{key_a}); // after the close: not received
    input_relay_loop(t.app, channel);
    EXPECT_EQ(cat_calls(), std::vector<std::string>{"window.WT && WT.click(1)"});
    EXPECT_EQ(keys_sent(), (std::vector<std::vector<std::string>>{{"KeyA", "KeyB"}}));
}
