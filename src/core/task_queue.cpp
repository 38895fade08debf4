#include "core/task_queue.h"

#include <system_error>

TaskQueue::TaskQueue(std::size_t workers, std::size_t capacity)
    : max_workers_(workers), capacity_(capacity) {}

TaskQueue::~TaskQueue() {
    stop();
}

bool TaskQueue::post(std::function<void()> task) {
    {
        std::lock_guard lock(lock_);
        if (stopped_ || waiting_.size() >= capacity_) return false;
        waiting_.push_back(std::move(task));
        // Every waiting task beyond the idle workers wants a worker of its own, up to the limit.
        if (waiting_.size() > idle_ && workers_.size() < max_workers_) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                // The workers there are will get to it; with none, nothing would.
                if (workers_.empty()) {
                    waiting_.pop_back();
                    return false;
                }
            }
        }
    }
    ready_.notify_one();
    return true;
}

void TaskQueue::stop() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(lock_);
        stopped_ = true;
        waiting_.clear();
        workers.swap(workers_);
    }
    ready_.notify_all();
    for (auto& worker : workers)
        worker.join();
}

void TaskQueue::work() {
    std::unique_lock lock(lock_);
    for (;;) {
        ++idle_;
        ready_.wait(lock, [this] { return stopped_ || !waiting_.empty(); });
        --idle_;
        if (stopped_) return;
        auto task = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        task();
        lock.lock();
    }
}
