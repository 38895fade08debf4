/*
 * Tests the update check from the inside out. read_release parses a manifest body, and is_newer
 * and the address helpers decide whether a release counts. judge_manifest turns an HTTP answer
 * into UpToDate, CheckFailed or NewerRelease, and settle_check applies an outcome to the app's
 * shared host state and message boxes. The settle tests use a TestApp: its shell records shown
 * messages under messages_lock, and host.update_status is read and written under host_lock.
 * Messages are shown from a task queue, so a test either polls through messages or resets the
 * app's workers before reading them.
 */
#include "fake_shell.h"

#include "update/addresses.h"
#include "update/manifest.h"
#include "update/update_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The host handed to is_newer and judge_manifest as the vendor's; good_url is an https address
// with a path on it, so it passes every host rule below.
const std::string host = "quillory.app";
const std::string good_url = "https://quillory.app/downloads/linux/Quillory-setup-5.run";

// Fields go in Release's order: version, build, sha256, url. By default only the build varies, so
// release(5) and release(6) differ in that field alone.
Release release(std::uint32_t build, std::string url = good_url, std::string version = "1.4.0") {
    return {std::move(version), build, std::string(64, 'a'), std::move(url)};
}

// Message boxes are shown from the task queue: waits up to 5 s for `count` of them.
std::vector<std::string> messages(FakeShell& shell, std::size_t count) {
    // 500 rounds of 10 ms make the 5 s. The lock is released before each sleep so the task queue
    // can append in between.
    for (int i = 0; i < 500; ++i) {
        {
            std::lock_guard lock(shell.messages_lock);
            if (shell.messages.size() >= count) return shell.messages;
        }
        std::this_thread::sleep_for(10ms);
    }
    // After the time is up, whatever arrived is returned, so a shortfall shows as a failed
    // comparison rather than a hang.
    std::lock_guard lock(shell.messages_lock);
    return shell.messages;
}

// Gives the offered release only while update_status holds UpdateAvailable; idle, installing or
// any other state gives nullopt.
std::optional<Release> available(TestApp& t) {
    std::lock_guard lock(t.app.shared->host_lock);
    if (const auto* status = std::get_if<UpdateAvailable>(&t.app.shared->host.update_status))
        return status->release;
    return std::nullopt;
}

} // namespace

// Three shapes must read alike: an object with keys in either order plus unknown members, and a
// four-element array in the fixed order version, build, sha256, url.
TEST(Manifest, ReadsTheFourKeysAsObjectOrArrayAndIgnoresOthers) {
    Release expected{"1.4.0", 5, "abc", "https://quillory.app/x.run"};
    for (const char* text : {
             R"({"version":"1.4.0","build":5,"sha256":"abc","url":"https://quillory.app/x.run"})",
             R"({"url":"https://quillory.app/x.run","sha256":"abc","build":5,"version":"1.4.0",
                 "notes":{"en":"faster"},"size":12})",
             R"(["1.4.0",5,"abc","https://quillory.app/x.run"])",
         }) {
        auto read = read_release(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, expected) << text;
    }
    // The build's range ends are both accepted, 4294967295 and 0, even with every string empty;
    // 4294967296 one past the top is refused in the next test.
    EXPECT_EQ(read_release(R"({"version":"","build":4294967295,"sha256":"","url":""})")->build,
              4294967295u);
    EXPECT_EQ(read_release(R"({"version":"","build":0,"sha256":"","url":""})")->build, 0u);
}

TEST(Manifest, RefusesAnythingThatIsNotExactlyARelease) {
    for (const char* text : {
             // a key missing
             R"({"build":5,"sha256":"abc","url":"https://quillory.app/x"})",
             R"({"version":"1","build":5,"url":"https://quillory.app/x"})",
             R"({"version":"1","sha256":"abc","url":"https://quillory.app/x"})",
             R"({"version":"1","build":5,"sha256":"abc"})",
             // a key given twice, also in an ignored member
             R"({"version":"1","build":5,"build":6,"sha256":"abc","url":"https://quillory.app/x"})",
             R"({"version":"1","build":5,"sha256":"abc","url":"https://quillory.app/x",
                 "notes":{"a":1,"a":2}})",
             // wrong types and ranges
             R"({"version":"1","build":"5","sha256":"abc","url":"https://quillory.app/x"})",
             R"({"version":"1","build":5.0,"sha256":"abc","url":"https://quillory.app/x"})",
             R"({"version":"1","build":-1,"sha256":"abc","url":"https://quillory.app/x"})",
             R"({"version":"1","build":4294967296,"sha256":"abc","url":"https://quillory.app/x"})",
             R"({"version":1.4,"build":5,"sha256":"abc","url":"https://quillory.app/x"})",
             R"({"version":"1","build":5,"sha256":null,"url":"https://quillory.app/x"})",
             R"({"version":"1","build":5,"sha256":"abc","url":["https://quillory.app/x"]})",
             // arrays of another length or order
             R"(["1.4.0",5,"abc"])",
             R"(["1.4.0",5,"abc","https://quillory.app/x",1])",
             R"([5,"1.4.0","abc","https://quillory.app/x"])",
             // not a manifest at all: a 404 page, nothing, other JSON
             "<html><body><h1>404 Not Found</h1></body></html>",
             "",
             "null",
             "\"1.4.0\"",
             R"({"version":"1","build":5,"sha256":"abc","url":"https://quillory.app/x")",
         })
        EXPECT_EQ(read_release(text), std::nullopt) << text;
    // 100,000 unclosed brackets must yield nullopt like any other malformed text.
    EXPECT_EQ(read_release(std::string(100'000, '[')), std::nullopt);
}

TEST(UpdateCheck, OnlyAHigherBuildOnTheVendorsHostIsNewer) {
    // Builds 0 and 4 are refused while 5 and 9 pass, so 5 is the lowest build that counts as newer
    // here.
    EXPECT_FALSE(is_newer(release(4), host));
    EXPECT_FALSE(is_newer(release(0), host));
    EXPECT_TRUE(is_newer(release(5), host));
    EXPECT_TRUE(is_newer(release(9, good_url, "0.1"), host)); // the version text plays no part
    // Each URL breaks the host rule in one way: plain http, another host, the host as the start of
    // a longer name, text before an @, an explicit port, capital letters, no path, a cut-off
    // scheme, or nothing.
    for (const char* url : {
             "http://quillory.app/downloads/linux/Quillory-setup-5.run",
             "https://example.com/downloads/linux/Quillory-setup-5.run",
             "https://quillory.app.evil/Quillory-setup-5.run",
             "https://quillory.app@evil.example/Quillory-setup-5.run",
             "https://quillory.app:8443/Quillory-setup-5.run",
             "https://QUILLORY.APP/Quillory-setup-5.run",
             "https://quillory.app",
             "https:/",
             "",
         })
        EXPECT_FALSE(is_newer(release(5, url), host)) << url;
}

TEST(UpdateCheck, AddressesAreOnTheBuildsHost) {
    EXPECT_EQ(manifest_address("quillory.app"), "https://quillory.app/downloads/linux/latest.json");
    EXPECT_EQ(vendor_prefix("127.0.0.1:8443"), "https://127.0.0.1:8443/");
    EXPECT_TRUE(on_vendor_host(manifest_address("127.0.0.1:8443"), "127.0.0.1:8443"));
    EXPECT_FALSE(on_vendor_host("https://127.0.0.1:84430/x", "127.0.0.1:8443"));
}

TEST(UpdateCheck, TheManifestsAnswerDecidesTheOutcome) {
    auto body = [](const std::string& text) { return HttpAnswer{HttpBody{text}}; };
    // Builds manifest text with the given build and url spliced in; the other fields stay fixed.
    auto manifest = [](std::uint32_t build, const std::string& url) {
        return R"({"version":"1.4.0","build":)" + std::to_string(build) +
               R"(,"sha256":"ab","url":")" + url + "\"}";
    };
    // Among HTTP statuses only 404 reads as up to date; 500, 403 and a transport error are
    // failures.
    EXPECT_TRUE(
        std::holds_alternative<UpToDate>(judge_manifest(HttpStatusError{404, "not found"}, host)));
    EXPECT_TRUE(
        std::holds_alternative<CheckFailed>(judge_manifest(HttpStatusError{500, "broken"}, host)));
    EXPECT_TRUE(std::holds_alternative<CheckFailed>(
        judge_manifest(HttpStatusError{403, "forbidden"}, host)));
    EXPECT_TRUE(
        std::holds_alternative<CheckFailed>(judge_manifest(HttpTransportError{"no route"}, host)));
    // A body that is not a manifest is a failure, not "up to date".
    EXPECT_TRUE(
        std::holds_alternative<CheckFailed>(judge_manifest(body("<html>404</html>"), host)));
    EXPECT_TRUE(
        std::holds_alternative<UpToDate>(judge_manifest(body(manifest(4, good_url)), host)));
    // Build 5 off the vendor host is quietly UpToDate rather than a failure.
    EXPECT_TRUE(std::holds_alternative<UpToDate>(
        judge_manifest(body(manifest(5, "https://mirror.example/x.run")), host)));
    auto newer = judge_manifest(body(manifest(5, good_url)), host);
    ASSERT_TRUE(std::holds_alternative<NewerRelease>(newer));
    EXPECT_EQ(std::get<NewerRelease>(newer).release, (Release{"1.4.0", 5, "ab", good_url}));
}

TEST(UpdateCheck, AManualCheckTellsItsOutcomeASilentOneNothing) {
    {
        TestApp t;
        // true marks a manual check, which reports every outcome in a message box.
        settle_check(t.app, true, UpToDate{});
        settle_check(t.app, true, CheckFailed{});
        settle_check(t.app, true, NewerRelease{release(5, good_url, "1.4.0")});
        // Shown side by side from the task queue: in any order.
        auto shown = messages(t.shell, 3);
        // Both lists are sorted, since the queue may show the three in any order.
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> expected = {
            "You\u2019re up to date (Quillory 1.3.0).",
            "Couldn\u2019t check for updates. Check your connection and try again.",
            "Quillory 1.4.0 is ready. Pick \u201cUpdate to Quillory 1.4.0\u201d in Settings to "
            "install it."};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(t.shell.message_titles, std::vector<std::string>(3, "Quillory"));
        // A check by hand is made from the panel, and its answers stand over it.
        EXPECT_EQ(t.shell.message_owners, std::vector<std::string>(3, "panel"));
        // The manual find also leaves the release on offer, as a silent one would.
        EXPECT_EQ(available(t), release(5, good_url, "1.4.0"));
    }
    {
        TestApp t;
        settle_check(t.app, false, UpToDate{});
        settle_check(t.app, false, CheckFailed{});
        EXPECT_EQ(available(t), std::nullopt);
        settle_check(t.app, false, NewerRelease{release(6)});
        EXPECT_EQ(available(t), release(6));
        // Resetting the workers waits for the queue, so messages can then be read without the
        // lock.
        t.app.workers.reset(); // waits for anything queued to be shown
        EXPECT_TRUE(t.shell.messages.empty());
    }
}

TEST(UpdateCheck, ALaterFindReplacesTheOfferButNotARunningInstallation) {
    TestApp t;
    settle_check(t.app, false, NewerRelease{release(5)});
    settle_check(t.app, false, NewerRelease{release(7)});
    EXPECT_EQ(available(t), release(7));
    // An UpToDate after an offer keeps the earlier release on offer.
    settle_check(t.app, false, UpToDate{}); // nothing returns it to idle
    EXPECT_EQ(available(t), release(7));
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.update_status = UpdateInstalling{};
    }
    // A newer find during an installation leaves UpdateInstalling untouched.
    settle_check(t.app, false, NewerRelease{release(8)});
    std::lock_guard lock(t.app.shared->host_lock);
    EXPECT_TRUE(std::holds_alternative<UpdateInstalling>(t.app.shared->host.update_status));
}

// While an installation runs the panel offers no "Update to Quillory …" entry: a manual check
// that finds a release then says what is going on instead of pointing there.
TEST(UpdateCheck, AManualCheckDuringAnInstallationSaysSoRatherThanPointToTheEntry) {
    TestApp t;
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.update_status = UpdateInstalling{};
    }
    settle_check(t.app, true, NewerRelease{release(5, good_url, "1.4.0")});
    // This text replaces the "ready, pick the entry" message because no such entry exists while
    // installing.
    EXPECT_EQ(messages(t.shell, 1),
              std::vector<std::string>{"An update of Quillory is being installed now."});
    std::lock_guard lock(t.app.shared->host_lock);
    EXPECT_TRUE(std::holds_alternative<UpdateInstalling>(t.app.shared->host.update_status));
}

// The workers' end wakes the schedule from its rest (a schedule that could not be woken would
// keep this test waiting for hours) before any check has started.
TEST(UpdateCheck, TheScheduleEndsWithTheAppsWorkers) {
    TestApp t;
    std::atomic<bool> rested = true;
    // Taken before the reset below clears t.app.workers, so the thread still has its Workers.
    Workers* workers = t.app.workers.get(); // the app lets go of it before it ends
    workers->updates = std::thread([&t, workers, &rested] {
        update_scheduler(t.app, *workers);
        // rest returns false when the workers' end wakes it and true after the full 24 h, so
        // rested starting true means only a wake-up lets the check below pass.
        rested = workers->rest(24h);
    });
    // 50 ms gives the thread time to get past update_scheduler and into its rest before the reset.
    std::this_thread::sleep_for(50ms);
    t.app.workers.reset();
    EXPECT_FALSE(rested);
    // No check ever started, so nothing was shown.
    EXPECT_TRUE(t.shell.messages.empty());
}
