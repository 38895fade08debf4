#include "config_home.h"

#include "update/autostart.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads an Exec value the way a session's launcher does: desktop-entry string escapes, then
// shell-like quoting, then "%%" as one percent sign.
std::vector<std::string> launcher_argv(const std::string& exec_value) {
    g_autoptr(GKeyFile) file = g_key_file_new();
    std::string text = "[Desktop Entry]\nExec=" + exec_value + "\n";
    EXPECT_TRUE(
        g_key_file_load_from_data(file, text.data(), text.size(), G_KEY_FILE_NONE, nullptr));
    g_autofree char* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    std::string unpercented;
    for (const char* c = exec; *c; ++c) {
        if (c[0] == '%') {
            // A lone percent sign would be a field code the launcher replaces with file names.
            EXPECT_EQ(c[1], '%') << "field code in " << exec_value;
            if (c[1] == '%') ++c;
        }
        unpercented += *c;
    }
    int argc = 0;
    char** argv = nullptr;
    EXPECT_TRUE(g_shell_parse_argv(unpercented.c_str(), &argc, &argv, nullptr)) << exec_value;
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    return args;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string exec_line_of(const std::string& entry) {
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Exec=", 0) == 0) return line.substr(5);
    return {};
}

class AutostartFolder : public ::testing::Test {
  protected:
    ConfigHome home;
    fs::path entry = home.autostart_entry();
};

} // namespace

TEST(AutostartExec, PathsComeBackWholeThroughTheLaunchersRules) {
    const std::vector<std::string> paths = {
        "/usr/bin/quillory",         "/home/ann/My Apps/quillory", "/opt/\"quoted\"/quillory",
        "/opt/back\\slash/quillory", "/opt/$HOME/quillory",        "/opt/`id`/quillory",
        "/opt/100%/quillory",        "/opt/%f/quillory",           "/opt/it's/quillory",
        "/opt/ümlaut/quillory",
    };
    for (const auto& path : paths) {
        auto value = autostart_exec_value(path);
        ASSERT_TRUE(value) << path;
        EXPECT_EQ(launcher_argv(*value), (std::vector<std::string>{path, "--autostart"})) << *value;
    }
}

TEST(AutostartExec, AQuotedPathIsFollowedByTheArgument) {
    EXPECT_EQ(autostart_exec_value("/usr/bin/quillory"), "\"/usr/bin/quillory\" --autostart");
}

TEST(AutostartExec, PathsWithControlCharactersAreRefused) {
    for (const char* path : {"/opt/new\nline/quillory", "/opt/tab\t/quillory", "/opt/cr\r/q",
                             "/opt/del\x7f/q", "/opt/esc\x1b/q"})
        EXPECT_FALSE(autostart_exec_value(path)) << path;
}

TEST_F(AutostartFolder, SwitchingOnWritesTheRunningProgramAndOffRemovesIt) {
    EXPECT_FALSE(autostart_enabled());

    set_autostart(true);
    ASSERT_TRUE(fs::is_regular_file(entry));
    EXPECT_TRUE(autostart_enabled());
    std::string text = read_text(entry);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    EXPECT_EQ(
        launcher_argv(exec_line_of(text)),
        (std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), "--autostart"}));

    set_autostart(false);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(autostart_enabled());
    // Already gone: nothing to do and nothing reported.
    set_autostart(false);
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(AutostartFolder, SwitchingOnRewritesAnEntryForAMovedProgram) {
    fs::create_directories(entry.parent_path());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Quillory\n"
                            "Exec=\"/old/place/quillory\" --autostart\n";
    ASSERT_TRUE(autostart_enabled());

    set_autostart(true);
    EXPECT_EQ(launcher_argv(exec_line_of(read_text(entry))).front(),
              fs::read_symlink("/proc/self/exe").string());
    // No temporary is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(AutostartFolder, SomethingElseInTheEntrysPlaceCountsAsOff) {
    fs::create_directories(entry);
    EXPECT_FALSE(autostart_enabled());
    set_autostart(true); // cannot replace a folder; ignored
    EXPECT_TRUE(fs::is_directory(entry));
}
