// The check and the installation as built into a program, against a stand-in for its vendor
// host: the unit tests are built, like the end-to-end tests' program, for 127.0.0.1 on a fixed
// port, trusting only the authority made here. One test, so that nothing else of this suite
// wants that port at the same time.
#include "fake_shell.h"
#include "vendor_server.h"

#include "update/digest.h"
#include "update/install.h"
#include "update/update_check.h"
#include "update/vendor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

std::string next_message(FakeShell& shell, std::size_t seen) {
    for (int i = 0; i < 3000; ++i) {
        {
            std::lock_guard lock(shell.messages_lock);
            if (shell.messages.size() > seen) return shell.messages[seen];
        }
        std::this_thread::sleep_for(10ms);
    }
    return "(no message)";
}

UpdateStatus status_of(TestApp& t) {
    std::lock_guard lock(t.app.shared->host_lock);
    return t.app.shared->host.update_status;
}

} // namespace

TEST(VendorHost, TheCheckAndTheInstallationAnswerAsTheUserSeesThem) {
    std::string host = vendor_host;
    int port = std::stoi(host.substr(host.find(':') + 1));
    VendorServer server(false, fs::path(vendor_ca_file).parent_path(), port);
    std::string origin = "https://" + host;
    const std::string manifest = "/downloads/linux/latest.json";

    // Scratch space for the installer: a usable temporary folder, and a path under a file, where
    // no folder can be made, so an installation that got as far as writing reports that instead
    // of starting anything.
    fs::path scratch = fs::temp_directory_path() / ("quillory-vh-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "tmp");
    std::ofstream(scratch / "file") << "in the way";
    TestApp t; // its data folder is made in the temporary folder, before it moves
    const char* old_tmp = std::getenv("TMPDIR");
    std::string saved_tmp = old_tmp ? old_tmp : "";
    ::setenv("TMPDIR", (scratch / "tmp").c_str(), 1);

    std::size_t seen = 0;
    auto check = [&](const json& manifest_route) {
        server.set_routes({{manifest, manifest_route}});
        check_for_update(t.app, true);
        return next_message(t.shell, seen++);
    };
    EXPECT_EQ(check({{"status", 404}}), "You\u2019re up to date (Quillory 1.3.0).");
    EXPECT_EQ(check({{"status", 500}}),
              "Couldn\u2019t check for updates. Check your connection and try again.");
    EXPECT_EQ(check({{"body", R"({"version":"2","build":"5","sha256":"a","url":"x"})"}}),
              "Couldn\u2019t check for updates. Check your connection and try again.");
    EXPECT_TRUE(std::holds_alternative<UpdateIdle>(status_of(t)));
    Release release{"1.4.0", 5, "", origin + "/Quillory-setup-5.run"};
    json body = {{"version", release.version}, {"build", 5}, {"sha256", ""}, {"url", release.url}};
    EXPECT_EQ(check({{"body", body.dump()}}),
              "Quillory 1.4.0 is ready. Pick \u201cUpdate to Quillory 1.4.0\u201d in Settings to "
              "install it.");
    ASSERT_TRUE(std::holds_alternative<UpdateAvailable>(status_of(t)));
    EXPECT_EQ(std::get<UpdateAvailable>(status_of(t)).release, release);

    // The installation: each failure offers the release again and says why.
    auto install = [&](const json& route, const std::string& sha256) {
        server.set_routes({{"/Quillory-setup-5.run", route}});
        Release offered = release;
        offered.sha256 = sha256;
        {
            std::lock_guard lock(t.app.shared->host_lock);
            t.app.shared->host.update_status = UpdateInstalling{};
        }
        install_update(t.app, offered);
        std::string message = next_message(t.shell, seen++);
        auto status = status_of(t);
        EXPECT_TRUE(std::holds_alternative<UpdateAvailable>(status) &&
                    std::get<UpdateAvailable>(status).release == offered)
            << message;
        return message;
    };
    const std::string installer = "#!/bin/sh\nexit 0\n";
    EXPECT_EQ(install({{"status", 404}}, sha256_hex(installer)),
              "The update didn\u2019t install. The server answered with status 404.");
    EXPECT_EQ(install({{"body", installer}}, sha256_hex(installer + " ")),
              "The update didn\u2019t install. The download didn\u2019t match (checksum). "
              "Nothing was installed.");
    std::string refused = install({{"body", installer}}, "sha256:" + sha256_hex(installer));
    EXPECT_NE(refused.find("(checksum)"), std::string::npos) << refused;
    // One byte over 200 MiB is refused as too large, even with the whole file's right digest.
    std::string whole(max_installer_bytes + 1, 'x');
    EXPECT_EQ(install({{"size", whole.size()}}, sha256_hex(whole)),
              "The update didn\u2019t install. The download is larger than 200 MiB. Nothing was "
              "installed.");
    // None of these left anything in the temporary folder.
    EXPECT_TRUE(fs::is_empty(scratch / "tmp"));

    // A server that trickles answers neither the check nor the installation: both give up and
    // say so, side by side.
    server.set_routes(
        {{manifest, {{"body", body.dump()}, {"rate", 1}}},
         {"/Quillory-setup-5.run", {{"body", std::string(100'000, 'x')}, {"rate", 1}}}});
    {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.update_status = UpdateInstalling{};
    }
    std::thread checking([&] { check_for_update(t.app, true); });
    std::thread installing([&] { install_update(t.app, release); });
    checking.join();
    installing.join();
    std::vector<std::string> slow = {next_message(t.shell, seen), next_message(t.shell, seen + 1)};
    seen += 2;
    std::sort(slow.begin(), slow.end());
    EXPECT_EQ(slow[0], "Couldn\u2019t check for updates. Check your connection and try again.");
    EXPECT_TRUE(slow[1].starts_with("The update didn\u2019t install. ")) << slow[1];
    EXPECT_EQ(slow[1].find("(checksum)"), std::string::npos) << slow[1];
    EXPECT_TRUE(fs::is_empty(scratch / "tmp"));

    // Past the digest only with the right one (in capitals, with a newline): then the folder.
    ::setenv("TMPDIR", (scratch / "file").c_str(), 1);
    std::string upper = sha256_hex(installer);
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    std::string written = install({{"body", installer}}, upper + "\n");
    EXPECT_NE(written.find((scratch / "file").string()), std::string::npos) << written;
    EXPECT_EQ(t.shell.exit_code, std::nullopt);

    if (old_tmp)
        ::setenv("TMPDIR", saved_tmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    fs::remove_all(scratch);
}
