// Accessibility queries run one at a time on a worker of their own, which holds the connection
// to the accessibility bus. A caller waits for its answer only until its deadline; a query
// whose caller has given up is dropped unrun, and a running one stops at its next call.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace shell::atspi {

struct Deadline {
    std::chrono::steady_clock::time_point at;

    bool passed() const { return std::chrono::steady_clock::now() >= at; }
    int milliseconds_left() const;
};

class Queue {
  public:
    // A query: the connection (never null) and the time the answer is due.
    using Work = std::function<void(GDBusConnection*, Deadline)>;

    Queue();
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    template <class T>
    std::optional<T> ask(std::chrono::milliseconds bound,
                         std::function<std::optional<T>(GDBusConnection*, Deadline)> query) {
        Deadline deadline{std::chrono::steady_clock::now() + bound};
        auto answer = std::make_shared<std::promise<std::optional<T>>>();
        auto future = answer->get_future();
        bool queued = post(deadline, [answer, query](GDBusConnection* bus, Deadline due) {
            answer->set_value(bus ? query(bus, due) : std::nullopt);
        });
        if (!queued) return std::nullopt;
        if (future.wait_until(deadline.at) != std::future_status::ready) return std::nullopt;
        return future.get();
    }

  private:
    struct State;
    // False when the worker is so far behind that the query could not be answered in time.
    bool post(Deadline deadline, Work work);
    void start_worker();

    std::shared_ptr<State> state_;
};

} // namespace shell::atspi
