// One bounded queue for the work that runs as a task: the bridge's `panel` and `native` commands,
// message boxes and the test actions. A few worker threads, started as tasks arrive and then
// reused, run them in order; a burst of calls never makes a thread each.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

inline constexpr std::size_t task_workers = 4;   // tasks that may run side by side
inline constexpr std::size_t task_capacity = 64; // tasks that may wait for a worker

class TaskQueue {
  public:
    explicit TaskQueue(std::size_t workers = task_workers, std::size_t capacity = task_capacity);
    ~TaskQueue(); // stop()
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Queues `task` for a worker. False, and the task is not run, when `capacity` tasks wait
    // already, when the queue has stopped, or when no worker thread can be had; the caller says
    // so to whoever asked.
    [[nodiscard]] bool post(std::function<void()> task);

    // Drops the tasks not yet started, waits for the running ones and joins the workers. Later
    // posts are refused. Never call it from a task.
    void stop();

  private:
    void work();

    const std::size_t max_workers_;
    const std::size_t capacity_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> waiting_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    bool stopped_ = false;
};
