#include "shell/atspi/atspi_queue.h"

#include <cstdlib>
#include <string>
#include <thread>

namespace shell::atspi {

namespace {

// Queries waiting behind a hung one; beyond this the worker is stuck and callers are told at
// once that nothing is known.
constexpr std::size_t most_waiting = 4;

struct Job {
    Deadline deadline;
    Queue::Work work;
};

// Where the accessibility bus is: the environment's word, else the session bus's answer.
std::string bus_address(Deadline deadline) {
    if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address)
        return address;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session) return {};
    std::string address;
    int left = deadline.milliseconds_left();
    GVariant* reply =
        left <= 0
            ? nullptr
            : g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                          "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                          G_DBUS_CALL_FLAGS_NONE, left, nullptr, nullptr);
    if (reply) {
        const char* text = nullptr;
        g_variant_get(reply, "(&s)", &text);
        address = text;
        g_variant_unref(reply);
    }
    g_object_unref(session);
    return address;
}

GDBusConnection* connect(Deadline deadline) {
    std::string address = bus_address(deadline);
    if (address.empty()) return nullptr;
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

} // namespace

int Deadline::milliseconds_left() const {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        at - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

struct Queue::State {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    bool started = false;
};

Queue::Queue() : state_(std::make_shared<State>()) {}

Queue::~Queue() {
    std::lock_guard lock(state_->lock);
    state_->stopping = true;
    state_->wake.notify_all();
}

// Started with the first query, so that a program that never asks has no worker.
void Queue::start_worker() {
    // Detached, holding the state: a query stuck in a hung program must not hold up the exit.
    std::thread([state = state_] {
        GDBusConnection* bus = nullptr;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(state->lock);
                state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
                if (state->stopping) break;
                job = std::move(state->jobs.front());
                state->jobs.pop_front();
                if (job.deadline.passed()) continue; // its caller has stopped waiting
            }
            if (bus && g_dbus_connection_is_closed(bus)) {
                g_object_unref(bus);
                bus = nullptr;
            }
            if (!bus) bus = connect(job.deadline);
            job.work(bus, job.deadline);
        }
        if (bus) g_object_unref(bus);
    }).detach();
}

bool Queue::post(Deadline deadline, Work work) {
    std::lock_guard lock(state_->lock);
    if (!state_->started) {
        start_worker();
        state_->started = true;
    }
    if (state_->jobs.size() >= most_waiting) return false;
    state_->jobs.push_back({deadline, std::move(work)});
    state_->wake.notify_one();
    return true;
}

} // namespace shell::atspi
