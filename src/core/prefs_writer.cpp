/*
 * Serialises settings saves onto one thread that is started on the first submit. submit stores the
 * latest state in pending_ and counts it in submitted_; run takes that state, writes it with the
 * lock released, then sets finished_ to the count it took, and flush waits on changed_ until
 * finished_ reaches the count it saw when called. All state is guarded by lock_, and each change
 * that a waiter may be waiting for notifies changed_. stop sets stopping_, joins the thread once
 * pending_ is drained, then sets stopped_, after which submit writes on the caller's thread.
 * refuse drops the pending state and makes later submits do nothing.
 */
#include "core/prefs_writer.h"

#include <ctime>
#include <system_error>

namespace {

// Processor time used by the calling thread so far; write subtracts two readings to get the time
// spent in one save.
std::chrono::nanoseconds thread_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

PrefsWriter::PrefsWriter(std::filesystem::path dir) : dir_(std::move(dir)) {}

PrefsWriter::~PrefsWriter() {
    stop();
}

void PrefsWriter::submit(const Prefs& prefs) {
    std::unique_lock lock(lock_);
    if (refused_) return;
    ++submitted_;
    // Holds the lock through the write, so callers that submit at the same time write one after
    // another.
    if (stopped_) return write_on_caller(lock, prefs);
    // Replaces any state not yet taken: three submits during one write lead to a single write of
    // the third.
    pending_ = prefs;
    // The thread starts only on the first submit, and never once stop has begun.
    if (!thread_running_ && !stopping_) {
        try {
            thread_ = std::thread([this] { run(); });
            thread_running_ = true;
        } catch (const std::system_error&) {
            // No thread to be had: this save, and every later one, is written by its caller.
            stopped_ = true;
            Prefs now = std::move(*pending_);
            pending_.reset();
            return write_on_caller(lock, now);
        }
    }
    changed_.notify_all();
}

void PrefsWriter::flush() {
    std::unique_lock lock(lock_);
    // Writes are numbered by submitted_: if states 1 to 5 were merged into one write, finished_
    // becomes 5 and covers them all.
    std::uint64_t target = submitted_;
    // Also gives up once writing is refused, or when no thread runs, for example after stop, where
    // callers write for themselves.
    changed_.wait(lock, [&] { return finished_ >= target || refused_ || !thread_running_; });
}

void PrefsWriter::stop() {
    {
        std::unique_lock lock(lock_);
        // Only the first caller joins the thread; any later one waits until that caller has set
        // stopped_.
        if (stopping_) {
            // Another caller is stopping it: wait until that is done.
            changed_.wait(lock, [&] { return stopped_; });
            return;
        }
        stopping_ = true;
        changed_.notify_all();
    }
    // The thread writes everything handed over until it sees nothing pending.
    if (thread_.joinable()) thread_.join();
    std::unique_lock lock(lock_);
    stopped_ = true;
    // A state can still be pending here when submit came after run had drained pending_, or when
    // the thread never started.
    if (pending_ && !refused_) {
        Prefs last = std::move(*pending_);
        pending_.reset();
        write_on_caller(lock, last);
    }
    changed_.notify_all();
}

void PrefsWriter::refuse() {
    std::lock_guard lock(lock_);
    refused_ = true;
    // A write already in flight still finishes; only states not yet taken are dropped.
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
        // What came while the last write was in flight is written now, in one write.
        changed_.wait(lock, [&] { return stopping_ || pending_.has_value(); });
        // Leaves only when stopping and nothing is pending, so each state handed over before that
        // has been written.
        if (!pending_) break; // stopping, with everything written
        Prefs prefs = std::move(*pending_);
        pending_.reset();
        // Read while still locked, so states submitted during the write are not counted as
        // finished.
        std::uint64_t number = submitted_;
        lock.unlock();
        Outcome outcome = write(prefs);
        lock.lock();
        auto tell = record(outcome);
        finished_ = number;
        changed_.notify_all();
        if (tell) {
            lock.unlock();
            // Called without the lock, so the handler can call back into the writer without
            // deadlock.
            tell(*outcome.failure);
            lock.lock();
        }
    }
    thread_running_ = false;
    changed_.notify_all();
}

void PrefsWriter::write_on_caller(std::unique_lock<std::mutex>& lock, const Prefs& prefs) {
    std::uint64_t number = submitted_;
    Outcome outcome = write(prefs);
    auto tell = record(outcome);
    // Only raises finished_, so a count the thread recorded later is never lowered.
    if (number > finished_) finished_ = number;
    changed_.notify_all();
    if (tell) {
        lock.unlock();
        tell(*outcome.failure);
    }
}

PrefsWriter::Outcome PrefsWriter::write(const Prefs& prefs) const {
    auto started = std::chrono::steady_clock::now();
    auto cpu_started = thread_cpu_time();
    Outcome outcome;
    try {
        std::string text = format_prefs(prefs);
        outcome.bytes = text.size();
        outcome.failure = write_settings_text(dir_, text);
    } catch (const std::exception& error) {
        // A formatting error is reported like a failed write, and its time is still counted.
        outcome.failure = std::string("it cannot be prepared: ") + error.what();
    }
    outcome.busy = std::chrono::steady_clock::now() - started;
    outcome.cpu = thread_cpu_time() - cpu_started;
    return outcome;
}

std::function<void(const std::string&)> PrefsWriter::record(const Outcome& outcome) {
    stats_.busy += outcome.busy;
    stats_.cpu += outcome.cpu;
    if (!outcome.failure) {
        ++stats_.writes;
        stats_.bytes += outcome.bytes;
        // A success re-arms the report, so the next failure is told again.
        failure_told_ = false;
        return nullptr;
    }
    ++stats_.failures;
    // Of several failures in a row, only the first reaches the handler.
    if (failure_told_) return nullptr;
    failure_told_ = true;
    return on_failure_;
}
