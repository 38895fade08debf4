/*
 * Tests the self-update path against a local HTTPS vendor server and a fake shell. It covers
 * hashing and digest comparison, streaming the installer into a private per-user folder under a
 * temporary name, clearing leftovers, and the checks on folder owner, mode and links. It also
 * covers the /bin/sh handover that runs the installer and then starts a program, and how a failed
 * install is reported. The helpers make a numbered scratch folder per test, poll for files, and
 * write an installer through InstallerFile by calling create, append and keep in that order.
 */
#include "fake_shell.h"
#include "vendor_server.h"

#include "text_file.h"
#include "update/digest.h"
#include "update/handover.h"
#include "update/install.h"
#include "update/installer_file.h"
#include "update/program_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <variant>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Uses lstat so a symlink reports its own mode, not its target's. The mask 07777 keeps permission
// and special bits, so callers compare with values such as 0700. A failed lstat is recorded as a
// test failure, and the zeroed struct then yields 0.
unsigned mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A fresh folder for one test, removed at its end.
struct Scratch {
    fs::path dir;
    Scratch() {
        // The process id plus a per-process counter keeps folders apart across concurrent test
        // binaries and across tests in one run. The counter is post-incremented, so the first
        // Scratch gets suffix 0.
        dir = fs::temp_directory_path() /
              ("quillory-install-" + std::to_string(::getpid()) + "-" + std::to_string(count()++));
        // Clears a folder that an earlier process with the same pid may have left.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ignored;
        // Gives the owner full rights back first, because a test may have narrowed the folder's
        // mode and remove_all could then fail. Errors are ignored so the destructor never throws.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    // A function-local static, so the counter is initialised on first use. It is not synchronised;
    // the shown tests create Scratch only on the test thread.
    static int& count() {
        static int n = 0;
        return n;
    }
};

// Waits up to 10 s for a file to appear.
bool appears(const fs::path& path) {
    // 1000 polls of 10 ms give the 10 s bound. The last check comes before the final sleep, so a
    // file that appears during that sleep is missed.
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The installer written in one piece through the download's file.
std::variant<fs::path, std::string> write_installer(const fs::path& folder, std::uint32_t build,
                                                    std::string_view bytes) {
    auto created = InstallerFile::create(folder, build);
    // Each step's error text is passed on unchanged, so a test sees the same reason the step
    // produced.
    if (auto* error = std::get_if<std::string>(&created)) return *error;
    auto& file = std::get<std::unique_ptr<InstallerFile>>(created);
    if (auto error = file->append(bytes)) return *error;
    // keep gives the file its final name; its result, a path or an error text, is the helper's
    // result.
    return file->keep();
}

// Sorted so comparisons with expected vectors do not depend on directory order. A missing folder
// gives an empty list because the iterator's error is swallowed.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Wall-clock seconds as a double, comparable with the `date +%s.%N` stamp the handover's installer
// script writes; steady_clock would not share that epoch.
double now_seconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

TEST(Digest, Sha256IsWrittenAs64LowerCaseDigits) {
    EXPECT_EQ(sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Digest, CaseAndSurroundingWhiteSpaceAreForgivenNothingElse) {
    const std::string right = sha256_hex("installer");
    std::string upper = right;
    for (char& c : upper)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    for (const std::string& expected :
         {right, upper, right + "\n", right + "\r\n", "  " + right + " \t", "\n" + upper + "\n"})
        EXPECT_TRUE(digest_matches(right, expected)) << expected;
    std::string other = right;
    // Changes the digit at index 10 to another digit, so `other` keeps the right length and
    // alphabet but has a wrong value.
    other[10] = other[10] == '0' ? '1' : '0';
    // Refused: a prefix, an extra or missing digit, an inner space, empty text, 64 non-hex
    // characters, and a non-space character after a trailing newline, so trimming covers only
    // white space at the ends.
    for (const std::string& expected : {"sha256:" + right, right + "00", right.substr(0, 63),
                                        right.substr(0, 32) + " " + right.substr(32), other,
                                        std::string(), std::string(64, 'g'), right + "\n."})
        EXPECT_FALSE(digest_matches(right, expected)) << expected;
    EXPECT_FALSE(digest_matches("", "")); // a digest that could not be computed matches nothing
}

TEST(Digest, PiecesHashAsTheWhole) {
    const std::string bytes = "an installer, arriving in pieces of any size";
    // Cuts at 0 and at the full size put all bytes into one add, next to an empty one. Cuts at 1
    // and 17 split the 44-byte input inside one 64-byte block, which exercises buffered partial
    // input.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(17), bytes.size()}) {
        Sha256 digest;
        digest.add(bytes.substr(0, cut));
        digest.add("");
        digest.add(bytes.substr(cut));
        EXPECT_EQ(digest.hex(), sha256_hex(bytes)) << cut;
    }
}

// The download goes to the disk as it arrives, never whole into memory: its first bytes are in
// the private folder while the server still holds back the rest (which it sends only once they
// are seen there). The file takes the installer's name only once whole and right.
TEST(Download, TheInstallerIsWrittenAsItArrivesAndNamedOnlyWhenWhole) {
    VendorServer server;
    Scratch scratch;
    fs::path folder = scratch.dir / "updates";
    fs::path released = server.dir / "released";
    // 3 MiB in total; the route holds the body back after the first 1 MiB until the `released`
    // file exists.
    const std::size_t size = 3 * 1024 * 1024, first = 1024 * 1024;
    server.set_routes({{"/Quillory-setup-5.run",
                        {{"size", size}, {"pause", {{"after", first}, {"until", released}}}}}});
    // The expected digest is of `size` bytes of 'x'; the download succeeding below shows that the
    // served body hashes to it.
    Release release{"1.4.0", 5, sha256_hex(std::string(size, 'x')),
                    server.origin() + "/Quillory-setup-5.run"};
    auto client = new_http_client(server.ca_file().c_str());
    // Runs on another thread because the download blocks while the server holds back the rest.
    auto download = std::async(std::launch::async, [&] {
        return download_installer(*client, release, server.origin() + "/", folder);
    });
    bool seen_part = false;
    // Polls up to 30 s for a file other than the final name whose size is exactly `first`. A part
    // of that size proves the bytes reached the disk while the rest was still withheld.
    for (int i = 0; i < 3000 && !seen_part; ++i) {
        for (const auto& name : files_in(folder)) {
            std::error_code ignored;
            seen_part = seen_part || (name != installer_name(5) &&
                                      fs::file_size(folder / name, ignored) == first);
        }
        if (!seen_part) std::this_thread::sleep_for(10ms);
    }
    // Releases the server whether or not the part was seen, so download.get cannot block forever.
    std::ofstream(released) << "go";
    auto written = download.get();
    EXPECT_TRUE(seen_part) << "the first bytes never reached the folder before the rest came";
    ASSERT_TRUE(std::holds_alternative<fs::path>(written)) << std::get<std::string>(written);
    EXPECT_EQ(std::get<fs::path>(written), folder / "Quillory-setup-5.run");
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"Quillory-setup-5.run"});
    EXPECT_EQ(fs::file_size(folder / "Quillory-setup-5.run"), size);
    // The folder the download creates is private to its owner.
    EXPECT_EQ(mode_of(folder), 0700u);
}

// What earlier downloads left, a part that Quit or a crash cut short and installers never run,
// goes with the next download; a part goes even when that download fails.
TEST(Download, TheNextDownloadClearsWhatEarlierOnesLeft) {
    VendorServer server;
    Scratch scratch;
    const std::string installer = "#!/bin/sh\nexit 0\n";
    server.set_routes({{"/right", {{"body", installer}}}});
    auto client = new_http_client(server.ca_file().c_str());
    fs::path folder = scratch.dir / "updates";
    auto leave_behind = [&] {
        // A directory bearing an installer's name; the expected listings show that it survives
        // both downloads.
        fs::create_directories(folder / "Quillory-setup-9.run"); // not ours to remove
        // A temporary part of build 4, named after that build's installer with a token and a .tmp
        // suffix.
        std::ofstream(folder / (installer_name(4) + ".Ab3dEf6hIj9k.tmp")) << "part of build 4";
        std::ofstream(folder / installer_name(3)) << "build 3, never run";
    };
    leave_behind();
    Release right{"1.4.0", 5, sha256_hex(installer), server.origin() + "/right"};
    auto written = download_installer(*client, right, server.origin() + "/", folder);
    ASSERT_TRUE(std::holds_alternative<fs::path>(written)) << std::get<std::string>(written);
    EXPECT_EQ(files_in(folder),
              (std::vector<std::string>{"Quillory-setup-5.run", "Quillory-setup-9.run"}));

    leave_behind();
    // Same URL but a wrong digest, so the download fails with checksum_reason. The expected
    // listing shows the part of build 4 removed, while the installers of builds 3 and 5 stay.
    Release wrong{"1.4.0", 5, sha256_hex("other"), server.origin() + "/right"};
    EXPECT_EQ(
        std::get<std::string>(download_installer(*client, wrong, server.origin() + "/", folder)),
        checksum_reason);
    EXPECT_EQ(files_in(folder),
              (std::vector<std::string>{"Quillory-setup-3.run", "Quillory-setup-5.run",
                                        "Quillory-setup-9.run"}));
}

// Nothing of a failed download stays: no part, no folder made for it, and an older installer
// of the same name is left as it was.
TEST(Download, AFailedDownloadLeavesNothingBehind) {
    VendorServer server;
    Scratch scratch;
    const std::string installer = "#!/bin/sh\nexit 0\n";
    server.set_routes(
        {{"/right", {{"body", installer}}}, {"/too-large", {{"size", max_installer_bytes + 1}}}});
    auto client = new_http_client(server.ca_file().c_str());
    auto download = [&](const std::string& path, const std::string& sha256,
                        const fs::path& folder) {
        Release release{"1.4.0", 5, sha256, server.origin() + path};
        auto result = download_installer(*client, release, server.origin() + "/", folder);
        return std::holds_alternative<std::string>(result) ? std::get<std::string>(result)
                                                           : "written";
    };
    struct Case {
        std::string path;
        std::string sha256;
        std::string reason;
    };
    // The second and third cases serve the right bytes. One expects the hash of different bytes,
    // the other prefixes the correct hash, and both fail the digest check.
    const Case cases[] = {
        {"/missing", sha256_hex(installer), "The server answered with status 404."},
        {"/right", sha256_hex(installer + " "), std::string(checksum_reason)},
        {"/right", "sha256:" + sha256_hex(installer), std::string(checksum_reason)},
        {"/too-large", sha256_hex(std::string(max_installer_bytes + 1, 'x')),
         std::string(too_large_reason)},
    };
    for (const Case& c : cases) {
        // `fresh` does not exist beforehand; a failed download must not leave the folder it would
        // have created.
        fs::path fresh = scratch.dir / "fresh";
        EXPECT_EQ(download(c.path, c.sha256, fresh), c.reason) << c.path;
        EXPECT_FALSE(fs::exists(fresh)) << c.path;

        fs::path used = scratch.dir / "used";
        // Writes a good build 5 into `used` first. The failing download of the same build must
        // leave that file's bytes as they were.
        ASSERT_EQ(download("/right", sha256_hex(installer), used), "written");
        EXPECT_EQ(download(c.path, c.sha256, used), c.reason) << c.path;
        EXPECT_EQ(files_in(used), std::vector<std::string>{"Quillory-setup-5.run"}) << c.path;
        EXPECT_EQ(read_text(used / "Quillory-setup-5.run"), installer) << c.path;
    }
}

TEST(InstallerFile, IsWrittenIntoAFolderOfTheUsersAlone) {
    Scratch scratch;
    fs::path folder = scratch.dir / "updates";
    auto written = write_installer(folder, 5, "#!/bin/sh\necho one\n");
    ASSERT_TRUE(std::holds_alternative<fs::path>(written)) << std::get<std::string>(written);
    EXPECT_EQ(std::get<fs::path>(written), folder / "Quillory-setup-5.run");
    EXPECT_EQ(mode_of(folder), 0700u);
    // Only group and other bits are checked on the file, so the owner's bits are left to the
    // implementation.
    EXPECT_EQ(mode_of(folder / "Quillory-setup-5.run") & 077, 0u);
    EXPECT_EQ(read_text(folder / "Quillory-setup-5.run"), "#!/bin/sh\necho one\n");

    // An older file of the same build is replaced; a folder left open to others is closed.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
    // The folder now has mode 0741 (owner_all 0700 + group_read 040 + others_exec 01). Writing
    // again must bring it back to 0700 and replace the build 5 file.
    written = write_installer(folder, 5, "two");
    ASSERT_TRUE(std::holds_alternative<fs::path>(written));
    EXPECT_EQ(read_text(folder / "Quillory-setup-5.run"), "two");
    EXPECT_EQ(mode_of(folder), 0700u);
}

TEST(InstallerFile, FollowsNoLinkInPlaceOfTheFolderOrTheFile) {
    Scratch scratch;
    fs::path elsewhere = scratch.dir / "elsewhere";
    fs::create_directories(elsewhere);
    // The folder path itself is a symlink to a real directory. write_installer must fail rather
    // than write through it.
    fs::create_directory_symlink(elsewhere, scratch.dir / "linked");
    auto written = write_installer(scratch.dir / "linked", 5, "payload");
    EXPECT_TRUE(std::holds_alternative<std::string>(written));
    EXPECT_FALSE(fs::exists(elsewhere / "Quillory-setup-5.run"));

    // A link planted under the installer's name is replaced, its target left alone.
    fs::path folder = scratch.dir / "updates";
    fs::create_directories(folder);
    // Sets exactly 0700, so the folder passes the private-folder check and only the planted link
    // is at issue.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(elsewhere / "victim") << "keep";
    fs::create_symlink(elsewhere / "victim", folder / "Quillory-setup-6.run");
    written = write_installer(folder, 6, "payload");
    ASSERT_TRUE(std::holds_alternative<fs::path>(written)) << std::get<std::string>(written);
    EXPECT_EQ(read_text(elsewhere / "victim"), "keep");
    // The link is replaced by a regular file rather than written through, so `victim` keeps its
    // text.
    EXPECT_FALSE(fs::is_symlink(folder / "Quillory-setup-6.run"));
    EXPECT_EQ(read_text(folder / "Quillory-setup-6.run"), "payload");
}

TEST(InstallerFile, AFolderThatCannotBeMadeIsReportedNotIgnored) {
    Scratch scratch;
    std::ofstream(scratch.dir / "file") << "in the way";
    // One component of the path is a regular file, so the folder cannot be created. The error text
    // must name the folder.
    auto written = write_installer(scratch.dir / "file" / "updates", 5, "payload");
    ASSERT_TRUE(std::holds_alternative<std::string>(written));
    EXPECT_NE(std::get<std::string>(written).find("updates"), std::string::npos);
}

TEST(InstallerFile, AFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    Scratch scratch;
    fs::path folder = scratch.dir / "updates";
    fs::create_directories(folder);
    // Gives the folder to another user and group id, which needs root.
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    auto written = write_installer(folder, 5, "payload");
    ASSERT_TRUE(std::holds_alternative<std::string>(written));
    EXPECT_NE(std::get<std::string>(written).find("another user"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "Quillory-setup-5.run"));
}

TEST(InstallerFile, TheFolderIsInTheTemporaryFolderNamedForTheUser) {
    const char* before = std::getenv("TMPDIR");
    // Saves TMPDIR so that later tests see the original value.
    std::string saved = before ? before : "";
    ::setenv("TMPDIR", "/var/tmp/x", 1);
    // The folder is TMPDIR joined with a fixed prefix plus the effective uid, so each user gets a
    // folder of their own.
    EXPECT_EQ(installer_folder(),
              fs::path("/var/tmp/x/app.quillory.windows-" + std::to_string(::geteuid())));
    ::setenv("TMPDIR", "relative", 1);
    // A relative TMPDIR is ignored, and /tmp is used in its place.
    EXPECT_EQ(installer_folder().parent_path(), fs::path("/tmp"));
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(installer_name(5), "Quillory-setup-5.run");
}

// The installer and the programs start as /bin/sh's arguments: paths full of shell syntax reach
// them as they are. The installer runs with "/S" no sooner than 2 s after the start; then the
// program it put in place starts, or, when it failed or put none there, the one that ran. The
// installer is gone afterwards; nothing of this process's open descriptors reaches them.
TEST(Handover, RunsTheInstallerSilentlyAfterTwoSecondsThenTheProgramItInstalled) {
    struct Case {
        const char* name;
        int installer_status;
        bool installs;
        const char* started;
    };
    const Case cases[] = {
        {"installed", 0, true, "installed"},
        {"failed", 3, true, "running"},
        {"nothing-installed", 0, false, "running"},
    };
    Scratch scratch;
    // Opens a descriptor and duplicates it to 57 without close-on-exec. The installer script
    // checks /proc/$$/fd/57 and logs "leaked" if it inherited it, which would break the expected
    // log.
    int fd = ::open("/dev/null", O_RDONLY); // without close-on-exec, as a library might leave one
    ASSERT_EQ(::dup2(fd, 57), 57);
    ::close(fd);
    struct Started {
        fs::path dir, log, installer;
    };
    std::vector<Started> started;
    // Taken before any handover starts, so the 2 s lower bound is measured from the earliest
    // possible start.
    double start = now_seconds();
    // All at once: each waits its 2 s.
    for (const Case& c : cases) {
        fs::path dir = scratch.dir / c.name;
        // The folder name holds quotes, command substitution, backticks, a semicolon and an
        // ampersand. If any path were pasted into shell text, a pwned or pwned2 file would appear.
        fs::path odd = dir / "a 'b' \"c\" $(touch pwned) ; `touch pwned2` &";
        fs::create_directories(odd / "updates");
        fs::path log = dir / "log";
        fs::path installer = odd / "updates" / "Quillory-setup-5.run";
        fs::path running = odd / "quillory";
        fs::path installed = odd / "installed" / "quillory";
        std::ofstream(installer) << "date +%s.%N > '" << (dir / "installer-ran").string()
                                 << "'\nprintf '%s|' \"$@\" >> '" << log.string()
                                 << "'\n[ -e /proc/$$/fd/57 ] && echo leaked >> '" << log.string()
                                 << "'\n"
                                 << (c.installs ? "mkdir -p \"${0%/*}/../installed\"\n"
                                                  "cp \"${0%/*}/../quillory\" \"${0%/*}/../"
                                                  "installed/\"\n"
                                                  "sed -i s/running/installed/ \"${0%/*}/../"
                                                  "installed/quillory\"\n"
                                                : "")
                                 << "exit " << c.installer_status << "\n";
        // The program logs "running:" and its argument count, then touches program-ran, the file
        // the test waits for. In the copy the installer makes, the word becomes "installed".
        std::ofstream(running) << "#!/bin/sh\nprintf 'running:%s' \"$#\" >> '" << log.string()
                               << "'\ntouch '" << (dir / "program-ran").string() << "'\n";
        // Only the running program is made executable; the installer file keeps its default mode.
        fs::permissions(running, fs::perms::owner_all);
        // nullopt means the handover started. All three cases start before any is checked, so
        // their 2 s waits overlap.
        EXPECT_EQ(start_handover(installer, running.string(), installed.string()), std::nullopt);
        started.push_back({dir, log, installer});
    }
    ::close(57);
    for (std::size_t i = 0; i < started.size(); ++i) {
        const Case& c = cases[i];
        const Started& s = started[i];
        ASSERT_TRUE(appears(s.dir / "program-ran")) << c.name;
        double installer_ran = std::stod(read_text(s.dir / "installer-ran"));
        EXPECT_GE(installer_ran - start, 2.0) << c.name;
        // Expected log example: for the failed case, "/S|" from the installer, then "running:0",
        // because exit status 3 leaves the program that was already running to be started, with no
        // arguments.
        EXPECT_EQ(read_text(s.log), "/S|" + std::string(c.started) + ":0") << c.name;
        EXPECT_FALSE(fs::exists(s.installer)) << c.name;
        // The updates folder, emptied by the installer's removal, must be removed as well.
        EXPECT_FALSE(fs::exists(s.installer.parent_path())) << c.name << ": its emptied folder";
        EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
        EXPECT_FALSE(fs::exists(s.dir / "pwned2"));
    }
}

// The program the release installer puts in place, as the installer finds it.
TEST(Handover, TheInstalledProgramIsInTheUsersLocalBin) {
    const char* before = std::getenv("HOME");
    std::string saved = before ? before : "";
    ::setenv("HOME", "/home/some one", 1);
    // A HOME with a space is used as it is; a relative or unset HOME gives an empty path.
    EXPECT_EQ(installed_program_path(), "/home/some one/.local/bin/quillory");
    ::setenv("HOME", "relative", 1);
    EXPECT_EQ(installed_program_path(), "");
    ::unsetenv("HOME");
    EXPECT_EQ(installed_program_path(), "");
    // HOME is restored only when it was set before; otherwise it stays unset, as the last step
    // left it.
    if (before) ::setenv("HOME", saved.c_str(), 1);
}

TEST(Install, AFailureOffersTheReleaseAgainAndSaysWhy) {
    TestApp t;
    Release release{"1.4.0", 5, "ab", "https://quillory.app/x.run"};
    {
        std::lock_guard lock(t.app.shared->host_lock);
        // Starts from UpdateInstalling, so the check below shows that fail_install moves the
        // status back to UpdateAvailable for the same release.
        t.app.shared->host.update_status = UpdateInstalling{};
    }
    fail_install(t.app, release, std::string(checksum_reason));
    {
        std::lock_guard lock(t.app.shared->host_lock);
        const auto* status = std::get_if<UpdateAvailable>(&t.app.shared->host.update_status);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->release, release);
    }
    auto shown = [&t] {
        std::lock_guard lock(t.shell.messages_lock);
        return !t.shell.messages.empty();
    };
    // Waits up to 5 s, since the message is shown by a queued task rather than inside
    // fail_install.
    for (int i = 0; i < 500 && !shown(); ++i)
        std::this_thread::sleep_for(10ms); // the message box is a task of the queue
    t.app.workers.reset();
    EXPECT_EQ(t.shell.messages,
              (std::vector<std::string>{"The update didn\u2019t install. The download didn\u2019t "
                                        "match (checksum). Nothing was installed."}));
    // The message belongs to the panel, and no exit code is set, so the app keeps running after a
    // failed update.
    EXPECT_EQ(t.shell.message_owners, std::vector<std::string>{"panel"});
    EXPECT_EQ(t.shell.exit_code, std::nullopt);
}
