// When a window's page may be called, and what becomes of the calls made before it may: the rules
// every web-view window follows, apart from the toolkit so that they are tested alone.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>

namespace shell {

// A page goes through three states at every load: loading (the new document is on its way; the
// old one may still be there), committed (the new document has replaced the old one, but its own
// script may not have run yet) and ready (the page said so once its script had run and its page
// object existed). Calls made before it is ready wait, in the order they were made, and run once
// it is; calls made while it is ready run at once.
//
// At most `limit` calls wait. Past it, each further call is dropped until the page is ready, with
// one line through `report` per wait: the calls kept are the oldest, such as a command a user gave
// while the machine was still starting, and what comes later is mostly updates that a later one
// makes good. A call that only brings the page up to date (the pointer's position, the panel's
// drawing) names its `kind`: the waiting call of the same kind is dropped for it, so such calls
// never fill the queue.
class PageCallQueue {
  public:
    using Call = std::function<void()>;
    using Report = std::function<void(const std::string& line)>;

    static constexpr std::size_t limit = 256;

    // `label` names the window in the lines given to `report`.
    PageCallQueue(std::string label, Report report)
        : label_(std::move(label)), report_(std::move(report)) {}

    // Runs `call` now when the page is ready, else keeps it (or drops it, past the limit).
    void submit(Call call, const std::string& kind = {}) {
        if (state_ == State::Ready) return call();
        if (!kind.empty()) {
            for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
                if (it->kind != kind) continue;
                waiting_.erase(it);
                break;
            }
        }
        if (waiting_.size() >= limit) {
            if (!overflowed_)
                report_("the page of window " + label_ + " is not ready and " +
                        std::to_string(limit) + " calls wait for it; later ones are dropped " +
                        "until it is");
            overflowed_ = true;
            return;
        }
        waiting_.push_back({std::move(call), kind});
    }

    // A new document is on its way: a load or reload began, or the page's process ended.
    void loading() { state_ = State::Loading; }

    // The new document has replaced the old one.
    void committed() {
        if (state_ == State::Loading) state_ = State::Committed;
    }

    // The page said that its script has run. A word from the document being replaced (a load has
    // begun and the new document is not there yet) does not count.
    void ready() {
        if (state_ != State::Committed) return;
        state_ = State::Ready;
        overflowed_ = false;
        std::deque<Waiting> due;
        due.swap(waiting_);
        for (Waiting& waiting : due)
            waiting.call();
    }

    // The window is gone: its waiting calls are dropped, with one line when there were any.
    void close() {
        if (!waiting_.empty())
            report_("window " + label_ + " closed before its page was ready; " +
                    std::to_string(waiting_.size()) + " calls to it were dropped");
        waiting_.clear();
    }

    bool is_ready() const { return state_ == State::Ready; }
    std::size_t waiting() const { return waiting_.size(); }

  private:
    enum class State { Loading, Committed, Ready };
    struct Waiting {
        Call call;
        std::string kind;
    };

    std::string label_;
    Report report_;
    State state_ = State::Loading;
    std::deque<Waiting> waiting_;
    bool overflowed_ = false;
};

} // namespace shell
