// The one writer of settings.json: a thread of its own that writes each change handed to it at
// once, so no caller ever waits for the disk. Changes that come while a write is in flight wait
// for it and are then written together, as their last state, so a drag cannot queue up a write
// for every move.
#pragma once

#include "core/prefs.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// What the writer has done so far.
struct PrefsWriterStats {
    std::uint64_t writes = 0;         // files written whole
    std::uint64_t failures = 0;       // saves that failed
    std::uint64_t bytes = 0;          // bytes of the files written
    std::chrono::nanoseconds busy{0}; // wall time formatting and writing, flushes included
    std::chrono::nanoseconds cpu{0};  // the writing thread's processor time for the same
};

class PrefsWriter {
  public:
    explicit PrefsWriter(std::filesystem::path dir);
    ~PrefsWriter(); // writes what is pending and ends the thread
    PrefsWriter(const PrefsWriter&) = delete;
    PrefsWriter& operator=(const PrefsWriter&) = delete;

    // Takes the settings to write: at once when no write is in flight, else right after it, the
    // last state handed over by then winning. Any thread; waits for no disk. After stop() it
    // writes at once on the caller's thread.
    void submit(const Prefs& prefs);
    // Waits until everything handed over so far has been written, worked or not.
    void flush();
    // Flushes and ends the thread: for the end of the process and of a test.
    void stop();
    // Nothing is written from now on: the file on disk must outlive this run.
    void refuse();
    // Called on the writing thread with the reason of a failed save: once, and again only after
    // a save has worked in between.
    void set_failure_handler(std::function<void(const std::string& reason)> handler);
    PrefsWriterStats stats() const;

  private:
    struct Outcome {
        std::optional<std::string> failure;
        std::size_t bytes = 0;
        std::chrono::nanoseconds busy{0};
        std::chrono::nanoseconds cpu{0};
    };

    void run();
    Outcome write(const Prefs& prefs) const; // touches no member but the folder
    // Counts the outcome; returns the handler to call, without the lock, when it must be told.
    std::function<void(const std::string&)> record(const Outcome& outcome);
    // After stop(): writes on the caller's thread, holding the lock so such writes queue up.
    void write_on_caller(std::unique_lock<std::mutex>& lock, const Prefs& prefs);

    const std::filesystem::path dir_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Prefs> pending_;
    std::uint64_t submitted_ = 0; // count of states handed over
    std::uint64_t finished_ = 0;  // the last of them whose write has ended
    bool thread_running_ = false;
    bool stopping_ = false; // the thread writes what is pending, then ends
    bool stopped_ = false;  // the thread has ended: callers write for themselves
    bool refused_ = false;
    bool failure_told_ = false;
    std::function<void(const std::string&)> on_failure_;
    PrefsWriterStats stats_;
    std::thread thread_;
};
