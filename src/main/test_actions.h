// The test actions asked for on the command line, run a few seconds after the companion starts:
// a skip of the current session, a gentle test swat and the cat's typing demonstration.
#pragma once

#include "core/app.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using TestAction = void (*)(App&);
using TestSleep = std::function<void(std::chrono::milliseconds)>;

// Sleeps `seconds`, then runs `action`.
void delayed_call(App& app, int seconds, TestAction action, const TestSleep& sleep);

// Skips the current focus session or break.
void test_break(App& app);

inline constexpr std::chrono::milliseconds demo_key_gap{160};

// The cat types "HELLO WORLD" and Enter, one key every `demo_key_gap`.
void demo_typing(App& app, const TestSleep& sleep);
void demo_typing(App& app);

struct AskedTestAction {
    int seconds;
    TestAction action;
};

// The actions whose flags are on the command line, each once, in the order of the flags'
// table: "--test-break" after 2 s, "--test-swat" after 3 s, "--demo-typing" after 2 s.
std::vector<AskedTestAction> asked_test_actions(const std::vector<std::string>& args);

// Starts each asked action as a task of the app's task queue; they run side by side.
void start_test_actions(App& app);
