#include "shell/page_call_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using shell::PageCallQueue;

namespace {

// A window's queue whose calls, when they run, write their names to `ran`.
struct Window {
    std::vector<std::string> ran;
    std::vector<std::string> reports;
    PageCallQueue calls{"cat", [this](const std::string& line) { reports.push_back(line); }};

    void call(const std::string& name, const std::string& kind = {}) {
        calls.submit([this, name] { ran.push_back(name); }, kind);
    }
    // The new document is there and its script has run.
    void page_up() {
        calls.committed();
        calls.ready();
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST(PageCallQueue, CallsBeforeTheFirstReadyWaitInOrderThenGoStraightThrough) {
    Window w;
    w.call("toggle");
    w.call("skip");
    w.call("coat");
    EXPECT_EQ(w.ran, Names{});
    w.calls.committed(); // the document is there, its script not yet run
    w.call("key");
    EXPECT_EQ(w.ran, Names{});
    w.calls.ready();
    EXPECT_EQ(w.ran, (Names{"toggle", "skip", "coat", "key"}));
    EXPECT_EQ(w.calls.waiting(), 0u);
    w.call("click");
    EXPECT_EQ(w.ran, (Names{"toggle", "skip", "coat", "key", "click"}));
    EXPECT_TRUE(w.reports.empty());
}

// A reload, or the page's process ending, makes the window wait again; so does a reload that
// is asked for while the page is still loading.
TEST(PageCallQueue, AReloadOrAnEndedProcessMakesCallsWaitForTheNewPage) {
    Window w;
    w.page_up();
    w.call("before");
    w.calls.loading();
    w.call("during");
    w.calls.committed();
    w.call("committed");
    w.calls.loading(); // loaded once more before the page said it was ready
    w.call("again");
    EXPECT_EQ(w.ran, Names{"before"});
    w.page_up();
    EXPECT_EQ(w.ran, (Names{"before", "during", "committed", "again"}));
}

// The document being replaced may still say it is ready after the new load began: that word
// is not the new page's, and calls keep waiting for it.
TEST(PageCallQueue, AReadyFromTheDocumentBeingReplacedDoesNotCount) {
    Window w;
    w.call("first");
    w.calls.ready(); // no document committed yet
    EXPECT_EQ(w.ran, Names{});
    w.page_up();
    w.calls.loading();
    w.call("second");
    w.calls.ready(); // the old document's word, late
    EXPECT_EQ(w.ran, Names{"first"});
    EXPECT_FALSE(w.calls.is_ready());
    w.calls.ready(); // and again: still not committed
    EXPECT_EQ(w.ran, Names{"first"});
    w.page_up();
    EXPECT_EQ(w.ran, (Names{"first", "second"}));
    EXPECT_TRUE(w.calls.is_ready());
}

TEST(PageCallQueue, ACallOfAKindReplacesTheWaitingOneOfTheSameKind) {
    Window w;
    w.call("look 1", "look");
    w.call("toggle");
    w.call("render 1", "render");
    w.call("look 2", "look");
    w.call("look 3", "look");
    EXPECT_EQ(w.calls.waiting(), 3u);
    w.page_up();
    EXPECT_EQ(w.ran, (Names{"toggle", "render 1", "look 3"}));
    // A ready page takes every one of them.
    w.call("look 4", "look");
    w.call("look 5", "look");
    EXPECT_EQ(w.ran, (Names{"toggle", "render 1", "look 3", "look 4", "look 5"}));
}

// The oldest calls are kept; those past the limit are dropped, with one line for each wait.
TEST(PageCallQueue, PastTheLimitLaterCallsAreDroppedWithOneLinePerWait) {
    Window w;
    for (std::size_t i = 0; i < PageCallQueue::limit; ++i)
        w.call("key " + std::to_string(i));
    EXPECT_TRUE(w.reports.empty());
    w.call("dropped 1");
    w.call("dropped 2");
    w.call("look", "look"); // a kind with no waiting call adds one: dropped too
    EXPECT_EQ(w.calls.waiting(), PageCallQueue::limit);
    ASSERT_EQ(w.reports.size(), 1u);
    EXPECT_NE(w.reports[0].find("cat"), std::string::npos) << w.reports[0];
    EXPECT_NE(w.reports[0].find("256"), std::string::npos) << w.reports[0];

    w.page_up();
    ASSERT_EQ(w.ran.size(), PageCallQueue::limit);
    EXPECT_EQ(w.ran.front(), "key 0");
    EXPECT_EQ(w.ran.back(), "key 255");

    // The next wait starts with room for all and tells again when it runs full.
    w.ran.clear();
    w.calls.loading();
    for (std::size_t i = 0; i <= PageCallQueue::limit; ++i)
        w.call("key " + std::to_string(i));
    EXPECT_EQ(w.reports.size(), 2u);
    w.page_up();
    EXPECT_EQ(w.ran.size(), PageCallQueue::limit);
}

TEST(PageCallQueue, AFullQueueStillTakesACallThatReplacesOneOfItsKind) {
    Window w;
    w.call("look 1", "look");
    for (std::size_t i = 1; i < PageCallQueue::limit; ++i)
        w.call("key " + std::to_string(i));
    w.call("look 2", "look");
    EXPECT_TRUE(w.reports.empty());
    w.page_up();
    EXPECT_EQ(w.ran.back(), "look 2");
    EXPECT_EQ(std::count(w.ran.begin(), w.ran.end(), "look 1"), 0);
}

TEST(PageCallQueue, AClosedWindowDropsItsWaitingCallsWithOneLine) {
    Window w;
    w.call("toggle");
    w.call("skip");
    w.calls.close();
    ASSERT_EQ(w.reports.size(), 1u);
    EXPECT_NE(w.reports[0].find("window cat"), std::string::npos) << w.reports[0];
    EXPECT_NE(w.reports[0].find("2 calls"), std::string::npos) << w.reports[0];
    EXPECT_EQ(w.calls.waiting(), 0u);
    EXPECT_EQ(w.ran, Names{});

    Window quiet; // nothing waiting: nothing to say
    quiet.page_up();
    quiet.call("toggle");
    quiet.calls.close();
    EXPECT_TRUE(quiet.reports.empty());
}
