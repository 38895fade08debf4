#include "fake_shell.h"
#include "thread_count.h"

#include "core/bridge.h"
#include "core/task_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Holds every task that runs until it is opened.
struct Gate {
    std::promise<void> open_promise;
    std::shared_future<void> opened = open_promise.get_future().share();
    std::atomic<int> entered{0};
    void open() { open_promise.set_value(); }
    std::function<void()> task() {
        return [this] {
            ++entered;
            opened.wait();
        };
    }
    bool wait_entered(int count) {
        for (int i = 0; i < 500 && entered < count; ++i)
            std::this_thread::sleep_for(10ms);
        return entered == count;
    }
};

template <class Done> bool wait_until(Done done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(10ms);
    return done();
}

} // namespace

TEST(TaskQueue, RunsTasksInOrderOnReusedWorkers) {
    TaskQueue queue(1, 8);
    std::mutex lock;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(queue.post([&, i] {
            std::lock_guard guard(lock);
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
        }));
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard guard(lock);
        return order.size() == 5;
    }));
    std::lock_guard guard(lock);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(TaskQueue, RefusesWhatDoesNotFitAndTakesMoreOnceThereIsRoom) {
    Gate gate;
    TaskQueue queue(2, 3);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(queue.post(gate.task()));
    ASSERT_TRUE(gate.wait_entered(2)); // both workers busy
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(queue.post(gate.task())) << i;
    EXPECT_FALSE(queue.post(gate.task())); // a fourth waiting one does not fit
    gate.open();
    EXPECT_TRUE(gate.wait_entered(5));
    std::atomic<bool> ran{false};
    EXPECT_TRUE(queue.post([&] { ran = true; }));
    EXPECT_TRUE(wait_until([&] { return ran.load(); }));
}

TEST(TaskQueue, StopWaitsForRunningTasksDropsWaitingOnesAndRefusesLaterOnes) {
    Gate gate;
    std::atomic<int> finished{0};
    std::atomic<bool> dropped_ran{false};
    TaskQueue queue(1, 4);
    ASSERT_TRUE(queue.post([&] {
        gate.task()();
        ++finished;
    }));
    ASSERT_TRUE(gate.wait_entered(1));
    ASSERT_TRUE(queue.post([&] { dropped_ran = true; }));
    std::thread opener([&] {
        std::this_thread::sleep_for(50ms);
        gate.open();
    });
    queue.stop();
    opener.join();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(dropped_ran);
    EXPECT_FALSE(queue.post([] {}));
}

namespace {

// Sends `count` invocations of one command and counts the answers and refusals.
struct Flood {
    std::atomic<int> answered{0}, refused{0};
    void send(App& app, const BridgeHandlers& handlers, const shell::Invocation& call, int count) {
        for (int i = 0; i < count; ++i)
            handle_invoke(app, handlers, call, [this](bool ok, const std::string& text) {
                if (ok) return void(++answered);
                EXPECT_EQ(text, "too many commands waiting");
                ++refused;
            });
    }
};

const int workers = static_cast<int>(task_workers);
const int room = static_cast<int>(task_workers + task_capacity);

} // namespace

// A page floods the bridge with `native` calls whose work blocks: the process keeps its thread
// count within the queue's workers, the calls beyond the queue's room are refused at once, and
// every call taken is answered once the work can go on.
TEST(TaskQueue, AFloodOfBridgeCommandsStaysWithinTheWorkers) {
    Gate gate;
    TestApp t;
    BridgeHandlers handlers;
    handlers.native = [&gate](App&, const std::string&, const std::string&, const std::string&) {
        gate.task()();
        return std::string("done");
    };
    const shell::Invocation call{"native", R"({"cmd":"sites","arg":""})", "cat"};
    const int before = thread_count();
    const int flood = 500;
    Flood sent;
    sent.send(t.app, handlers, call, workers);
    ASSERT_TRUE(gate.wait_entered(workers)); // every worker is busy
    sent.send(t.app, handlers, call, flood - workers);
    EXPECT_LE(thread_count(), before + workers);
    EXPECT_EQ(sent.refused, flood - room);
    EXPECT_EQ(sent.answered, 0);
    gate.open();
    EXPECT_TRUE(wait_until([&] { return sent.answered == room; }));
    EXPECT_LE(thread_count(), before + workers);
    t.app.workers.reset();
    EXPECT_LE(thread_count_after_joins(before), before);
}

// `panel` shares the queue: a call the full queue cannot take is refused, not given a thread.
TEST(TaskQueue, PanelCommandsShareTheQueue) {
    Gate gate;
    TestApp t;
    BridgeHandlers handlers;
    handlers.panel = [&gate](App&, const nlohmann::json&) { gate.task()(); };
    const shell::Invocation call{"panel", R"({"msg":{"type":"go"}})", "panel"};
    Flood sent;
    sent.send(t.app, handlers, call, workers);
    ASSERT_TRUE(gate.wait_entered(workers));
    sent.send(t.app, handlers, call, room - workers + 3);
    EXPECT_EQ(sent.refused, 3);
    gate.open();
    EXPECT_TRUE(wait_until([&] { return sent.answered == room; }));
}
