// The settings writer: each change is on disk at once, changes that come during a write are
// written together right after it, nothing waits for the disk on the caller's thread, Quit and the
// end of a test write what is pending, failures are told once, and a kill -9 at any moment leaves
// a valid file and no pile of temporary files.
#include "fake_tray.h"

#include "core/prefs_writer.h"
#include "core/replace_file.h"
#include "core/windows.h"
#include "main/placement.h"
#include "main/startup.h"
#include "menu/tray.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every flush to disk in this test program passes through here, so a test can tell on which
// thread it ran and what was being written, and can hold the writer in the middle of a write.
namespace {
std::mutex sync_lock;
std::multiset<std::thread::id> sync_threads;
std::vector<std::string> flushed_settings; // settings files' texts, as each flush began
std::atomic<int> fixed_random{-1};         // >= 0: getrandom hands out this byte, then the next

// While closed, a flush waits here until it is let through or the gate opens.
struct SyncGate {
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
    int passes = 0;  // flushes to let through while closed
    int arrived = 0; // flushes that came to the closed gate
} gate;

void wait_at_gate() {
    std::unique_lock lock(gate.lock);
    if (!gate.closed) return;
    ++gate.arrived;
    gate.changed.notify_all();
    gate.changed.wait(lock, [] { return !gate.closed || gate.passes > 0; });
    if (gate.closed) --gate.passes;
}

// The text of a settings file (the temporary one a save writes) that `fd` is open on, if it is one;
// read through a descriptor of its own, since the writer's is open for writing only.
std::optional<std::string> settings_text(int fd) {
    std::string own = "/proc/self/fd/" + std::to_string(fd);
    char link[4096];
    ssize_t length = readlink(own.c_str(), link, sizeof link - 1);
    if (length <= 0 ||
        std::string(link, size_t(length)).find("/settings.json") == std::string::npos)
        return std::nullopt;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return read_text(own);
}

void note_sync(int fd) {
    {
        std::lock_guard lock(sync_lock);
        sync_threads.insert(std::this_thread::get_id());
        if (auto text = settings_text(fd)) flushed_settings.push_back(std::move(*text));
    }
    wait_at_gate();
}
} // namespace

extern "C" int fsync(int fd) {
    note_sync(fd);
    return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    note_sync(fd);
    return static_cast<int>(syscall(SYS_fdatasync, fd));
}

// Makes the temporary file's "random" name known to a test that wants to be there first.
extern "C" ssize_t getrandom(void* buffer, size_t size, unsigned int flags) {
    int byte = fixed_random.load();
    if (byte < 0) return syscall(SYS_getrandom, buffer, size, flags);
    std::memset(buffer, byte, size);
    fixed_random = byte + 1;
    return static_cast<ssize_t>(size);
}

namespace {

std::size_t syncs_on(std::thread::id thread) {
    std::lock_guard lock(sync_lock);
    return sync_threads.count(thread);
}

std::size_t all_syncs() {
    std::lock_guard lock(sync_lock);
    return sync_threads.size();
}

std::size_t settings_flushed() {
    std::lock_guard lock(sync_lock);
    return flushed_settings.size();
}

// The cat's places in the settings files flushed since the `from`th flush.
std::vector<std::array<int32_t, 2>> places_flushed(std::size_t from) {
    std::lock_guard lock(sync_lock);
    std::vector<std::array<int32_t, 2>> places;
    for (std::size_t i = from; i < flushed_settings.size(); ++i) {
        std::optional<Prefs> prefs = parse_prefs(flushed_settings[i]);
        places.push_back(prefs && prefs->cat_pos ? *prefs->cat_pos
                                                 : std::array<int32_t, 2>{-1, -1});
    }
    return places;
}

// Closes the gate for its life; the writer stops at its next flush.
struct ClosedGate {
    ClosedGate() {
        std::lock_guard lock(gate.lock);
        gate.closed = true;
        gate.passes = 0;
        gate.arrived = 0;
    }
    ~ClosedGate() { open(); }
    void open() {
        std::lock_guard lock(gate.lock);
        gate.closed = false;
        gate.changed.notify_all();
    }
    // Lets the flush that waits through; the next one waits again.
    void let_one_through() {
        std::lock_guard lock(gate.lock);
        ++gate.passes;
        gate.changed.notify_all();
    }
    // Whether `count` flushes have come to the gate (within a minute).
    bool arrived(int count) {
        std::unique_lock lock(gate.lock);
        return gate.changed.wait_for(lock, 60s, [&] { return gate.arrived >= count; });
    }
};

int temporaries_in(const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().ends_with(".tmp")) ++count;
    return count;
}

struct MovingCat : TestApp {
    MovingCat() {
        shell.monitors = {make_monitor(0, 0, 1280, 800)};
        shell.create_window(cat_window(""));
    }
    void move_to(int x, int y) {
        on_cat_window_event(app, {shell::WindowEventKind::Moved, {x, y}});
    }
};

using Place = std::array<int32_t, 2>;

// A change handed to an idle writer waits for nothing, neither a later change nor a timer (the
// writer once let every change wait 300 ms for more). A loaded machine may hold any one write back,
// so of five moves, each handed to an idle writer, the quickest must be at the disk within 250 ms;
// and each of them is written on its own.
TEST(PrefsWriter, AChangeToAnIdleWriterIsAtTheDiskAtOnce) {
    MovingCat t;
    t.move_to(0, 0); // the writer's thread starts
    flush_prefs(*t.app.shared);
    std::size_t before = settings_flushed();
    auto quickest = std::chrono::steady_clock::duration::max();
    std::vector<Place> moves;
    for (int i = 1; i <= 5; ++i) {
        t.move_to(i, 10 * i);
        moves.push_back({i, 10 * i});
        auto given = std::chrono::steady_clock::now();
        while (places_flushed(before) != moves && std::chrono::steady_clock::now() - given < 10s)
            std::this_thread::sleep_for(1ms);
        quickest = std::min(quickest, std::chrono::steady_clock::now() - given);
        flush_prefs(*t.app.shared); // idle again before the next move
    }
    EXPECT_LT(quickest, 250ms);
    EXPECT_EQ(places_flushed(before), moves);
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (Place{5, 50}));
}

// A drag hands over a move every frame: the moves that come while a write is in flight become one
// write right after it, and the first and the last are both on disk in their turn.
TEST(PrefsWriter, ChangesDuringAWriteAreWrittenTogetherRightAfterIt) {
    MovingCat t;
    ClosedGate held;
    std::size_t before = settings_flushed();
    t.move_to(1, 1);
    ASSERT_TRUE(held.arrived(1)) << "the first move was never written";
    for (int i = 2; i <= 100; ++i)
        t.move_to(i, 2 * i);
    EXPECT_EQ(t.app.shared->writer.stats().writes, 0u) << "the first write is still in flight";
    // The file's own flush, then its rename: the first move is on disk, alone.
    held.let_one_through();
    ASSERT_TRUE(held.arrived(2));
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (Place{1, 1}));
    held.open();
    flush_prefs(*t.app.shared);
    EXPECT_EQ(t.app.shared->writer.stats().writes, 2u);
    EXPECT_EQ(places_flushed(before), (std::vector<Place>{{1, 1}, {100, 200}}));
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (Place{100, 200}));
}

TEST(PrefsWriter, ABurstOfMovesIsWrittenOffTheCallersThread) {
    MovingCat t;
    std::size_t syncs_before = all_syncs();
    std::size_t mine_before = syncs_on(std::this_thread::get_id()); // earlier tests wrote here
    for (int i = 0; i < 100; ++i)
        t.move_to(i, 2 * i);
    EXPECT_EQ(syncs_on(std::this_thread::get_id()), mine_before);
    flush_prefs(*t.app.shared);
    EXPECT_GE(t.app.shared->writer.stats().writes, 1u);
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (Place{99, 198}));
    EXPECT_GT(all_syncs(), syncs_before) << "the file and its folder were flushed";
    EXPECT_EQ(syncs_on(std::this_thread::get_id()), mine_before) << "but not on this thread";
}

// Many threads change settings at once, each under the main lock: whatever the writer merged, the
// file ends up holding every change.
TEST(PrefsWriter, NoChangeIsLostWhenManyThreadsSave) {
    TestApp t;
    constexpr int threads = 4;
    constexpr int changes = 50;
    std::vector<std::thread> savers;
    for (int k = 0; k < threads; ++k) {
        savers.emplace_back([&, k] {
            for (int i = 1; i <= changes; ++i) {
                std::lock_guard lock(t.app.shared->host_lock);
                t.app.shared->host.prefs.store["key" + std::to_string(k)] = i;
                save_prefs(*t.app.shared, t.app.shared->host.prefs);
            }
        });
    }
    for (auto& saver : savers)
        saver.join();
    flush_prefs(*t.app.shared);
    Prefs saved = load_prefs(t.dir);
    for (int k = 0; k < threads; ++k)
        EXPECT_EQ(saved.store["key" + std::to_string(k)], changes) << "thread " << k;
}

TEST(PrefsWriter, ChangesAfterAWriteAreWrittenAgain) {
    MovingCat t;
    t.move_to(1, 1);
    flush_prefs(*t.app.shared);
    t.move_to(2, 2);
    flush_prefs(*t.app.shared);
    EXPECT_EQ(t.app.shared->writer.stats().writes, 2u);
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (Place{2, 2}));
    // A flush with nothing pending writes nothing.
    flush_prefs(*t.app.shared);
    EXPECT_EQ(t.app.shared->writer.stats().writes, 2u);
}

TEST(PrefsWriter, QuitRightAfterAMoveStillSavesThePlace) {
    TrayTestApp t;
    t.shell.create_window(cat_window(""));
    ASSERT_EQ(create_tray(t.app), std::nullopt);
    on_cat_window_event(t.app, {shell::WindowEventKind::Moved, {321, 123}});
    t.tray.on_item("quit");
    EXPECT_EQ(t.shell.exit_code, 0);
    // No flush by the test: Quit wrote it before asking the shell to end the process.
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (Place{321, 123}));
    // The process is ending: a save that still comes is written at once.
    on_cat_window_event(t.app, {shell::WindowEventKind::Moved, {5, 6}});
    EXPECT_EQ(load_prefs(t.dir).cat_pos, (Place{5, 6}));
}

TEST(PrefsWriter, AppsComeAndGoWithoutLeavingThreads) {
    auto threads = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
            ++count;
        return count;
    };
    std::size_t before = threads();
    for (int i = 0; i < 20; ++i) {
        MovingCat t;
        t.move_to(i, i);
    }
    EXPECT_LE(threads(), before) << "each writer thread ended with its app";
}

TEST(PrefsWriter, AFailureIsToldOnceAndAgainOnlyAfterASaveWorked) {
    TestApp t;
    std::vector<std::string> told;
    t.app.shared->writer.set_failure_handler([&](const std::string& reason) {
        told.push_back(reason); // on the writer's thread; read after a flush
    });
    fs::create_directories(t.dir);
    auto save = [&](uint32_t swats) {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.prefs.swats = swats;
        save_prefs(*t.app.shared, t.app.shared->host.prefs);
    };
    // A folder in the file's place: the rename fails, even for root.
    fs::create_directories(t.dir / "settings.json" / "inside");
    for (uint32_t i = 1; i <= 3; ++i) {
        save(i);
        flush_prefs(*t.app.shared);
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(std::strerror(EISDIR)), std::string::npos) << told[0];
    EXPECT_EQ(temporaries_in(t.dir), 0);
    fs::remove_all(t.dir / "settings.json");
    save(4);
    flush_prefs(*t.app.shared);
    EXPECT_EQ(load_prefs(t.dir).swats, 4u);
    EXPECT_EQ(told.size(), 1u);
    fs::remove(t.dir / "settings.json");
    fs::create_directories(t.dir / "settings.json" / "inside");
    save(5);
    flush_prefs(*t.app.shared);
    save(6);
    flush_prefs(*t.app.shared);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(t.app.shared->writer.stats().failures, 5u);
    fs::remove_all(t.dir / "settings.json");
}

TEST(PrefsWriter, ARefusingWriterNeverReplacesTheFile) {
    TestApp t;
    fs::create_directories(t.dir);
    std::ofstream(t.dir / "settings.json") << "kept as it is";
    t.app.shared->writer.refuse();
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.prefs.onboarded = true;
        save_prefs(*t.app.shared, t.app.shared->host.prefs);
    }
    flush_prefs(*t.app.shared);
    t.app.shared->writer.stop();
    EXPECT_EQ(read_text(t.dir / "settings.json"), "kept as it is");
    EXPECT_EQ(t.app.shared->writer.stats().writes, 0u);
}

TEST(PrefsWriter, ALinkAtTheTemporaryNameIsNotFollowed) {
    TestApp t;
    fs::create_directories(t.dir);
    fs::path victim = t.dir / "victim";
    std::ofstream(victim) << "precious";
    // The first name the writer will draw: twelve letters of byte 0, i.e. "aaaaaaaaaaaa".
    fs::create_symlink(victim, t.dir / "settings.json.aaaaaaaaaaaa.tmp");
    fixed_random = 0;
    std::optional<std::string> failure = write_prefs_file(t.dir, Prefs{});
    fixed_random = -1;
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(read_text(victim), "precious");
    EXPECT_EQ(read_text(t.dir / "settings.json"), format_prefs(Prefs{}));
    EXPECT_TRUE(fs::is_symlink(t.dir / "settings.json.aaaaaaaaaaaa.tmp")) << "not reused either";
}

// A child process saves as fast as it can; it is killed at random moments, 100 times. Every time
// settings.json reads back whole and valid, and the start that follows finds at most the one
// temporary file of the save it interrupted, and removes it.
TEST(PrefsWriter, KillNineAtRandomMomentsNeverLeavesABrokenFile) {
    fs::path dir = fs::temp_directory_path() / ("writer-kill-" + std::to_string(getpid()));
    fs::remove_all(dir);
    ASSERT_EQ(write_prefs_file(dir, Prefs{}), std::nullopt);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause_us(0, 20000);
    int interrupted = 0;
    uint32_t last_seen = 0;
    for (int round = 0; round < 100; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As at start: the folder's leftovers go, then saves follow one another.
            remove_leftover_temporaries(dir);
            PrefsWriter writer(dir);
            Prefs prefs = load_prefs(dir);
            prefs.store["wt-history"] = std::string(40000, 'h'); // a year of history
            char go = 1;
            if (write(ready[1], &go, 1) != 1) _exit(2);
            for (;;) {
                ++prefs.swats;
                writer.submit(prefs);
                writer.flush();
            }
        }
        // The kill falls anywhere in the child's saves, not in its start.
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);
        close(ready[0]);
        close(ready[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::string text = read_text(dir / "settings.json");
        std::optional<Prefs> read = parse_prefs(text);
        ASSERT_TRUE(read.has_value()) << "round " << round << ": " << text.size() << " bytes";
        EXPECT_GE(read->swats, last_seen) << "never an older state";
        last_seen = read->swats;
        int left = temporaries_in(dir);
        EXPECT_LE(left, 1) << "round " << round;
        interrupted += left;
    }
    remove_leftover_temporaries(dir);
    EXPECT_EQ(temporaries_in(dir), 0);
    EXPECT_GT(last_seen, 0u) << "the child did save";
    std::printf("%d of 100 kills interrupted a save; %u saves in all\n", interrupted, last_seen);
    fs::remove_all(dir);
}

} // namespace
