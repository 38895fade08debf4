// settings.json against hostile and broken files: what cannot be read is kept aside (or, when
// even that fails, never overwritten), nothing blocks or reads without end, and the temporary
// file of a save is never one that someone else prepared.
#include "core/prefs.h"
#include "core/replace_file.h"
#include "text_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Counts the entries directly in dir whose names end in ".tmp", whatever their file type, symlinks
// included, without descending into subfolders; the tests use it to show that a read leaves no
// temporary behind and that cleaning spares one foreign name.
int temporaries_in(const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename();
        if (name.ends_with(".tmp")) ++count;
    }
    return count;
}

// Each test works in its own fresh folder: mkdtemp rewrites the XXXXXX of the pattern in place
// through data(), so the string holds the created name afterwards, and TearDown removes the whole
// tree.
class HostileFile : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "prefs-hostile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path settings() const { return dir / "settings.json"; }
    fs::path invalid() const { return dir / "settings.json.invalid"; }
    fs::path dir;
};

// What becomes of the file at settings.json.
enum class Aside { Moved, Copied };

// One hostile entry at settings.json: make builds it, needs_non_root marks the case that root's
// permissions would bypass, and aside says whether reading must rename the entry away or leave it
// in place and write a copy.
struct HostileCase {
    const char* name;
    bool needs_non_root;
    std::function<void(const fs::path& settings)> make;
    Aside aside;
};

// Binding creates a socket file at the path; the copy into the fixed-size sun_path leaves its last
// byte to the zeroed address, so the name always ends with a NUL.
void make_socket(const fs::path& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd); // the socket file stays
}

TEST_F(HostileFile, UnusableFilesGiveDefaultsPromptlyAndAreKeptAside) {
    const std::string valid = "{\"onboarded\": true}";
    const HostileCase cases[] = {
        {"no permission to read", true,
         [&](const fs::path& p) {
             write_text(p, valid);
             chmod(p.c_str(), 0);
         },
         Aside::Moved},
        {"a directory", false, [](const fs::path& p) { fs::create_directory(p); }, Aside::Moved},
        {"a FIFO", false, [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, Aside::Moved},
        {"a socket", false, make_socket, Aside::Moved},
        {"a link to /dev/zero", false,
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, Aside::Moved},
        // Reading this process's memory at address 0 fails with an I/O error.
        {"an I/O error while reading", false,
         [](const fs::path& p) { fs::create_symlink("/proc/self/mem", p); }, Aside::Moved},
        {"larger than the bound", false,
         [&](const fs::path& p) {
             write_text(p, valid);
             fs::resize_file(p, max_settings_bytes + 1); // sparse: costs no disk
         },
         Aside::Moved},
        {"a NUL byte after valid JSON", false,
         [&](const fs::path& p) { write_text(p, valid + std::string(1, '\0') + "garbage"); },
         Aside::Copied},
        {"valid JSON and a NUL byte only", false,
         [&](const fs::path& p) { write_text(p, valid + std::string(1, '\0')); }, Aside::Copied},
    };
    // Each case starts from an emptied folder, so a settings.json.invalid or a leftover from the
    // case before cannot change the outcome.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_non_root && geteuid() == 0) {
            std::printf("skipped as root (permissions do not stop root): %s\n", c.name);
            continue;
        }
        fs::remove_all(dir);
        fs::create_directory(dir);
        c.make(settings());
        // symlink_status does not follow links, so the link to /dev/zero must arrive at
        // settings.json.invalid still a link: renamed, not copied.
        fs::file_status before = fs::symlink_status(settings());
        // Only copied cases are read beforehand; a moved entry may be a FIFO or an endless device
        // that reading would block on.
        std::string before_text = c.aside == Aside::Copied ? read_text(settings()) : "";

        // Reading on another thread turns a blocking open or an endless read into a failure after
        // five seconds, instead of a hung test run.
        auto reading = std::async(std::launch::async, [&] { return read_prefs_file(dir); });
        if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Release a reader stuck on the FIFO so the test can end, then fail.
            int writer = open(settings().c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) close(writer);
            ADD_FAILURE() << "reading blocked";
            continue;
        }
        LoadedPrefs loaded = reading.get();
        EXPECT_EQ(loaded.prefs, Prefs{});
        // The streamed message is only evaluated when the expectation fails, which is exactly when
        // keep_file holds a value to dereference.
        EXPECT_FALSE(loaded.keep_file.has_value()) << *loaded.keep_file;
        if (c.aside == Aside::Moved) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(settings())));
            EXPECT_EQ(fs::symlink_status(invalid()).type(), before.type());
        } else {
            EXPECT_EQ(read_text(invalid()), before_text);
            EXPECT_EQ(read_text(settings()), before_text) << "the file itself stays until a save";
        }
        EXPECT_EQ(temporaries_in(dir), 0);
        // The next save finds its place free.
        EXPECT_EQ(write_prefs_file(dir, Prefs{}), std::nullopt);
        EXPECT_EQ(read_text(settings()), format_prefs(Prefs{}));
    }
}

TEST_F(HostileFile, AFileThatCanBeNeitherReadNorKeptAsideIsNeverToBeReplaced) {
    // A folder at settings.json, and a non-empty one where it would be kept aside: the rename
    // fails, even for root.
    fs::create_directories(settings() / "inside");
    fs::create_directories(invalid() / "older");
    // Renaming a folder onto a non-empty folder fails, so keep_file carries the reason and both
    // folders must come through untouched.
    LoadedPrefs loaded = read_prefs_file(dir);
    EXPECT_EQ(loaded.prefs, Prefs{});
    ASSERT_TRUE(loaded.keep_file.has_value());
    EXPECT_NE(loaded.keep_file->find("not a regular file"), std::string::npos) << *loaded.keep_file;
    EXPECT_TRUE(fs::is_directory(settings() / "inside"));
    EXPECT_TRUE(fs::is_directory(invalid() / "older"));
}

TEST_F(HostileFile, AFileExactlyAtTheBoundIsStillRead) {
    std::string text = "{\"onboarded\": true}";
    // Padding with spaces keeps the JSON valid at exactly max_settings_bytes, so the bound is
    // inclusive: this size is read, while one byte more, in the hostile cases, is moved aside.
    text.resize(max_settings_bytes, ' ');
    write_text(settings(), text);
    LoadedPrefs loaded = read_prefs_file(dir);
    EXPECT_TRUE(loaded.prefs.onboarded);
    EXPECT_FALSE(fs::exists(invalid()));
}

TEST_F(HostileFile, LinksAtTemporaryNamesAreNeitherFollowedNorLeftBehind) {
    fs::path outside = dir / "outside";
    fs::create_directory(outside);
    write_text(outside / "victim", "precious");
    // The names older builds wrote through, and a pile of leftovers from interrupted saves.
    for (const char* name :
         {"settings.json.tmp", "settings.json.invalid.tmp", "settings.json.Ab3dE6gH9jK1.tmp"})
        fs::create_symlink(outside / "victim", dir / name);
    write_text(dir / "settings.json.Zz9yX8wV7uT6.tmp", "half a save");
    write_text(dir / "settings.json.bak", "the user's own copy");
    // Leftovers of keyboard-sample copies, the fixed name of older builds among them.
    write_text(dir / "keyboard-sample.Qw3rTy7uI9oP.tmp", "half a copy");
    write_text(dir / "keyboard-sample.part", "half a copy");
    write_text(dir / "notes.tmp", "not one of ours");

    // Every symlink at a temporary name points at victim; the save must create its own temporary
    // rather than write through any of them, and it leaves settings.json a regular file readable
    // and writable by the owner only.
    ASSERT_EQ(write_prefs_file(dir, Prefs{}), std::nullopt);
    EXPECT_EQ(read_text(outside / "victim"), "precious");
    EXPECT_EQ(fs::symlink_status(dir / "settings.json").type(), fs::file_type::regular);
    EXPECT_EQ(fs::status(dir / "settings.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    remove_leftover_temporaries(dir);
    // Of the ".tmp" names only notes.tmp survives: cleaning takes the settings.json and
    // keyboard-sample temporaries, symlinks included, and keyboard-sample.part, but leaves
    // settings.json.bak and unrelated names.
    EXPECT_EQ(temporaries_in(dir), 1);
    EXPECT_FALSE(fs::exists(dir / "keyboard-sample.part"));
    EXPECT_EQ(read_text(dir / "notes.tmp"), "not one of ours");
    EXPECT_EQ(read_text(outside / "victim"), "precious");
    EXPECT_EQ(read_text(dir / "settings.json.bak"), "the user's own copy");
    EXPECT_EQ(read_text(dir / "settings.json"), format_prefs(Prefs{}));
}

TEST_F(HostileFile, LeftoverCleaningLeavesAFolderOfThatNameAlone) {
    // A folder at a temporary name holds data of its own and must not be removed by the cleaning.
    fs::create_directories(dir / "settings.json.tmp" / "kept");
    remove_leftover_temporaries(dir);
    EXPECT_TRUE(fs::is_directory(dir / "settings.json.tmp" / "kept"));
}

} // namespace
