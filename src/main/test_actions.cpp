/*
 * Turns command-line flags into delayed test actions. The flag table pairs each flag with its
 * delay and action, asked_test_actions picks the flags that are present, and start_test_actions
 * posts each one to the task queue, where delayed_call sleeps and then runs it. The sleep is
 * passed in, so the delay need not really pass.
 */
#include "main/test_actions.h"

#include "core/app_context.h"
#include "core/page_calls.h"
#include "guard/test_swat.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

namespace {

void real_sleep(std::chrono::milliseconds rest) {
    std::this_thread::sleep_for(rest);
}

constexpr const char* demo_keys[] = {"KeyH", "KeyE", "KeyL", "KeyL", "KeyO", "Space",
                                     "KeyW", "KeyO", "KeyR", "KeyK", "Enter"};

struct FlaggedAction {
    const char* flag;
    int seconds;
    TestAction action;
};

constexpr FlaggedAction flagged_actions[] = {
    {"--test-break", 2, test_break},
    {"--test-swat", 3, test_swat},
    {"--demo-typing", 2, [](App& app) { demo_typing(app); }},
};

} // namespace

void delayed_call(App& app, int seconds, TestAction action, const TestSleep& sleep) {
    sleep(std::chrono::seconds(seconds));
    action(app);
}

void test_break(App& app) {
    send(app, cat_calls::skip());
}

void demo_typing(App& app, const TestSleep& sleep) {
    for (const char* code : demo_keys) {
        send(app, cat_calls::key(code));
        // A gap follows every key, Enter included: 11 keys take 11 × 160 ms = 1760 ms.
        sleep(demo_key_gap);
    }
}

void demo_typing(App& app) {
    demo_typing(app, real_sleep);
}

std::vector<AskedTestAction> asked_test_actions(const std::vector<std::string>& args) {
    std::vector<AskedTestAction> asked;
    for (const auto& entry : flagged_actions)
        if (std::find(args.begin(), args.end(), entry.flag) != args.end())
            asked.push_back({entry.seconds, entry.action});
    return asked;
}

void start_test_actions(App& app) {
    for (const auto& asked : asked_test_actions(app.args)) {
        bool queued = app.workers->tasks.post(
            [&app, asked] { delayed_call(app, asked.seconds, asked.action, real_sleep); });
        if (!queued)
            std::fprintf(stderr, "%s: too many tasks waiting; a test action was dropped\n",
                         product_name);
    }
}
