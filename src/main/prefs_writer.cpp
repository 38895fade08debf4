/*
 * Saves settings on one background thread and merges bursts of changes into one write. submit
 * keeps only the newest Prefs as pending and counts it. run sleeps until that save is due, urgent
 * or stopping, writes it outside the lock and records in finished_ how many submits it covered;
 * flush waits on that count. stop lets run write what is pending and then joins it. After stop, or
 * when no thread can be made, submit writes on the caller's thread. refuse drops the pending save
 * and every later one.
 */
#include "main/prefs_writer.h"

#include <ctime>
#include <system_error>

namespace {

std::chrono::nanoseconds thread_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

PrefsWriter::PrefsWriter(std::filesystem::path dir, std::chrono::milliseconds delay)
    : dir_(std::move(dir)), delay_(delay) {}

PrefsWriter::~PrefsWriter() {
    stop();
}

void PrefsWriter::submit(const Prefs& prefs) {
    std::unique_lock lock(lock_);
    if (refused_) return;
    if (stopped_) {
        // The thread has ended: the process is on its way out, so the caller may wait.
        std::uint64_t number = ++submitted_;
        lock.unlock();
        write(prefs);
        lock.lock();
        if (number > finished_) finished_ = number;
        return;
    }
    // The deadline is set only when nothing is pending, so later submits do not push it back: with
    // a 500 ms delay, submits at 0 and 400 ms are written together at 500 ms.
    if (!pending_) due_ = std::chrono::steady_clock::now() + delay_;
    pending_ = prefs;
    ++submitted_;
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: this save, and every later one, is written by its caller.
            stopped_ = true;
            Prefs now = std::move(*pending_);
            pending_.reset();
            std::uint64_t number = submitted_;
            lock.unlock();
            write(now);
            lock.lock();
            if (number > finished_) finished_ = number;
            return;
        }
    }
    changed_.notify_all();
}

void PrefsWriter::write_soon() {
    std::lock_guard lock(lock_);
    urgent_ = true;
    changed_.notify_all();
}

void PrefsWriter::flush() {
    std::unique_lock lock(lock_);
    std::uint64_t target = submitted_;
    urgent_ = true;
    changed_.notify_all();
    // Also returns once saves are refused or no thread runs, since finished_ may then never reach
    // target.
    changed_.wait(lock, [&] { return finished_ >= target || refused_ || !thread_.joinable(); });
}

void PrefsWriter::stop() {
    {
        std::lock_guard lock(lock_);
        if (stopped_) return;
        stopped_ = true;
        stopping_ = true;
        changed_.notify_all();
    }
    // Joined outside the lock, because run needs the lock to write its last save and return.
    if (thread_.joinable()) thread_.join();
}

void PrefsWriter::refuse() {
    std::lock_guard lock(lock_);
    refused_ = true;
    pending_.reset();
    changed_.notify_all();
}

void PrefsWriter::set_failure_handler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(lock_);
    on_failure_ = std::move(handler);
}

PrefsWriterStats PrefsWriter::stats() const {
    std::lock_guard lock(lock_);
    return stats_;
}

void PrefsWriter::run() {
    std::unique_lock lock(lock_);
    for (;;) {
        if (!pending_ && !stopping_) {
            // Cleared while idle, so a write_soon with nothing pending does not cut the delay of
            // the next submit.
            urgent_ = false;
            changed_.wait(lock, [&] { return stopping_ || pending_.has_value(); });
            continue;
        }
        if (pending_ && !stopping_ && !urgent_ && std::chrono::steady_clock::now() < due_) {
            changed_.wait_until(lock, due_, [&] {
                return stopping_ || urgent_ || std::chrono::steady_clock::now() >= due_;
            });
            continue;
        }
        if (!pending_) return; // stopping, with everything written
        Prefs prefs = std::move(*pending_);
        pending_.reset();
        urgent_ = false;
        // Every submit so far is covered by this one write, since each one replaced the pending
        // record.
        std::uint64_t number = submitted_;
        lock.unlock();
        write(prefs);
        lock.lock();
        finished_ = number;
        changed_.notify_all();
    }
}

void PrefsWriter::write(const Prefs& prefs) {
    auto started = std::chrono::steady_clock::now();
    auto cpu_started = thread_cpu_time();
    std::optional<std::string> failure;
    std::size_t bytes = 0;
    try {
        std::string text = format_prefs(prefs);
        bytes = text.size();
        failure = write_settings_text(dir_, text);
    } catch (const std::exception& error) {
        failure = std::string("it cannot be prepared: ") + error.what();
    }
    std::function<void(const std::string&)> tell;
    {
        std::lock_guard lock(lock_);
        stats_.busy += std::chrono::steady_clock::now() - started;
        stats_.cpu += thread_cpu_time() - cpu_started;
        if (failure) {
            ++stats_.failures;
            // The handler is copied under the lock and called after the lock is released;
            // failure_told_ holds back repeats until a write succeeds.
            if (!failure_told_) tell = on_failure_;
            failure_told_ = true;
        } else {
            ++stats_.writes;
            stats_.bytes += bytes;
            failure_told_ = false;
        }
    }
    if (tell) tell(*failure);
}
