// One Quillory per data folder: a second one that the hand-over cannot reach finds the folder
// locked and ends without touching anything; a lock from a dead process never blocks.
#include "fake_shell.h"

#include "core/folder_lock.h"
#include "main/startup.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh parent folder from mkdtemp, and `dir` inside it is not created here.
// TearDown removes that whole parent, so whatever a test leaves under it goes too.
struct LockFolder : testing::Test {
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "folder-lock-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX of the buffer in place, so `pattern` must be a mutable
        // string, and it is read again afterwards as the made folder's path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = fs::path(pattern) / "app.quillory.windows";
    }
    void TearDown() override { fs::remove_all(dir.parent_path()); }
    fs::path dir;
};

TEST_F(LockFolder, TheSecondHolderIsRefusedUntilTheFirstLetsGo) {
    auto first = lock_data_folder(dir);
    ASSERT_TRUE(std::holds_alternative<FolderLock>(first));
    EXPECT_TRUE(std::get<FolderLock>(first).held());
    EXPECT_TRUE(std::holds_alternative<FolderBusy>(lock_data_folder(dir)));
    // Overwriting the variant's FolderLock with an empty one must give up the lock the old one
    // held, or the next lock attempt would still find the folder busy.
    std::get<FolderLock>(first) = FolderLock();
    auto again = lock_data_folder(dir);
    ASSERT_TRUE(std::holds_alternative<FolderLock>(again));
    EXPECT_TRUE(std::get<FolderLock>(again).held());
}

TEST_F(LockFolder, ALockLeftByAKilledProcessDoesNotBlock) {
    // The pipe makes the parent wait until the child reports holding the lock, so the busy check
    // below cannot run before the child has locked.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = lock_data_folder(dir);
        char done = std::holds_alternative<FolderLock>(held) ? 'y' : 'n';
        if (write(ready[1], &done, 1) != 1) _exit(2);
        // The child keeps the lock until SIGKILL, so it never lets go through a normal exit. _exit
        // skips the test framework's handlers in the forked copy.
        pause();
        _exit(0);
    }
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    ASSERT_EQ(done, 'y');
    EXPECT_TRUE(std::holds_alternative<FolderBusy>(lock_data_folder(dir)));
    kill(child, SIGKILL);
    // Reaping the child ensures it is gone before the lock is tried again.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    // The lock file is still there, its holder is gone.
    EXPECT_TRUE(fs::exists(dir / "instance.lock"));
    EXPECT_TRUE(std::holds_alternative<FolderLock>(lock_data_folder(dir)));
}

TEST_F(LockFolder, AFolderThatCannotHoldALockFileStillStarts) {
    fs::create_directories(dir.parent_path());
    // A plain file at the data folder's path: locking yields an unheld FolderLock rather than
    // FolderBusy, so startup goes on without a lock.
    std::ofstream(dir) << "a file where the folder should be";
    auto result = lock_data_folder(dir);
    ASSERT_TRUE(std::holds_alternative<FolderLock>(result));
    EXPECT_FALSE(std::get<FolderLock>(result).held());
}

TEST_F(LockFolder, ASecondInstanceOnALockedFolderEndsWithoutWriting) {
    auto first = lock_data_folder(dir);
    ASSERT_TRUE(std::holds_alternative<FolderLock>(first));
    // What the first instance has on disk: its settings and a save in flight.
    const std::string settings = "{\"onboarded\": false, \"goal\": 4.5}"; // invalid, even
    std::ofstream(dir / "settings.json") << settings;
    std::ofstream(dir / "settings.json.Qq1Qq1Qq1Qq1.tmp") << "the first one's save";

    FakeShell shell;
    App app{shell, {"quillory"}, nullptr};
    testing::internal::CaptureStderr();
    // setup_app returns no error here; the refusal shows as exit code 1, no Shared state and the
    // stderr text.
    EXPECT_EQ(setup_app(app, dir), std::nullopt);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shell.exit_code, 1);
    EXPECT_EQ(app.shared, nullptr);
    EXPECT_NE(said.find("another Quillory"), std::string::npos) << said;
    EXPECT_NE(said.find(dir.string()), std::string::npos) << said;
    // The settings stay byte for byte, the other instance's temporary save is left alone and
    // nothing is set aside as invalid.
    EXPECT_EQ(read_text(dir / "settings.json"), settings);
    EXPECT_TRUE(fs::exists(dir / "settings.json.Qq1Qq1Qq1Qq1.tmp"));
    EXPECT_FALSE(fs::exists(dir / "settings.json.invalid"));
    EXPECT_TRUE(shell.windows.empty());
}

} // namespace
