// Start at login as the desktop sees it: every entry written is loaded by GLib's own desktop-entry
// loader (the one a GNOME session starts entries with), passes desktop-file-validate and starts
// the program with its path whole; an entry the desktop switched off stays off.
#include "config_home.h"
#include "fake_shell.h"

#include "core/task_queue.h"
#include "menu/menu_model.h"
#include "menu/panel_command.h"
#include "text_file.h"
#include "update/autostart.h"
#include "update/program_path.h"

#include <gio/gdesktopappinfo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <barrier>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// desktop-file-validate's verdict: empty when it has nothing to say about the file.
std::string validation_of(const fs::path& entry) {
    g_autofree char* out = nullptr;
    g_autofree char* err = nullptr;
    int status = 0;
    const char* argv[] = {"desktop-file-validate", entry.c_str(), nullptr};
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, &out, &err, &status, &error))
        return std::string("desktop-file-validate could not run: ") + error->message;
    std::string said = std::string(out ? out : "") + (err ? err : "");
    if (!g_spawn_check_wait_status(status, nullptr) && said.empty()) said = "failed";
    return said;
}

// Loads the entry as a session does; fails the test when GLib refuses it or the validator
// objects to it.
GDesktopAppInfo* load_entry(const fs::path& entry) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    EXPECT_TRUE(info) << "GLib refused " << entry << ":\n" << read_text(entry);
    EXPECT_EQ(validation_of(entry), "") << read_text(entry);
    return info;
}

// The arguments an entry starts its program with, as GLib's launcher splits its Exec value.
std::vector<std::string> command_line_of(GDesktopAppInfo* info) {
    int argc = 0;
    g_auto(GStrv) argv = nullptr;
    if (!g_shell_parse_argv(g_app_info_get_commandline(G_APP_INFO(info)), &argc, &argv, nullptr))
        return {};
    return {argv, argv + argc};
}

// Starts the entry through GLib and gives the arguments the started program received, $0 first:
// the program is a script that records them beside itself.
std::vector<std::string> launched_argv(const fs::path& entry, const fs::path& record) {
    g_autoptr(GDesktopAppInfo) info = load_entry(entry);
    if (!info) return {};
    g_autoptr(GError) error = nullptr;
    EXPECT_TRUE(g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error))
        << (error ? error->message : "");
    for (int i = 0; i < 1000 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(20ms); // written by one printf: whole once it has a size
    std::vector<std::string> args;
    std::string text = read_text(record);
    for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos;
         start = end + 1)
        args.push_back(text.substr(start, end - start));
    return args;
}

// A program at `path` that records its arguments in `record`.
void recording_program(const fs::path& path, const fs::path& record) {
    gchar* quoted = g_shell_quote(record.c_str());
    write_text(path, std::string("#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > ") + quoted + "\n");
    g_free(quoted);
    fs::permissions(path, fs::perms::owner_all);
}

bool shows_open_at_login(App& app) {
    for (const MenuEntry& entry : build_menu_model(app))
        if (entry.label == "Open at login") return entry.on;
    ADD_FAILURE() << "no \"Open at login\" entry";
    return false;
}

// One case of the table of program paths and their Exec values that the installers' tests read
// too: the folder's name (escapes decoded) and the Exec value's start, none when no entry can
// carry the path.
struct ExecCase {
    std::string line;
    std::string folder;
    std::optional<std::string> exec;
};

// A folder's name as the table writes it: \\, \t, \n, \r and \xHH stand for their bytes.
std::string decoded(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\' || i + 1 == name.size()) {
            out += name[i];
            continue;
        }
        switch (char next = name[++i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x':
            out += static_cast<char>(std::stoi(std::string(name.substr(i + 1, 2)), nullptr, 16));
            i += 2;
            break;
        default:
            out += next;
        }
    }
    return out;
}

std::vector<ExecCase> exec_cases() {
    std::vector<ExecCase> cases;
    std::istringstream table(read_text(fs::path(QUILLORY_SOURCE_DIR) / "tests" / "exec_cases.tsv"));
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line.starts_with('#')) continue;
        auto tab = line.find('\t');
        EXPECT_NE(tab, std::string::npos) << line;
        if (tab == std::string::npos) continue;
        std::string exec = line.substr(tab + 1);
        cases.push_back({line, decoded(line.substr(0, tab)),
                         exec == "-" ? std::nullopt : std::optional<std::string>(exec)});
    }
    EXPECT_GE(cases.size(), 20u);
    return cases;
}

// A case's program, in its folder inside `top` (plain, as the table's values need it), and where
// it records how it was started.
struct ProgramIn {
    const ExecCase& c;
    std::string top;
    std::string program;
    fs::path record;

    ProgramIn(const fs::path& base, const ExecCase& c)
        : c(c), top((base / "programs").string()), program(top + "/" + c.folder + "/quillory"),
          record(base / "record") {
        EXPECT_EQ(top.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                        "0123456789/._+-"),
                  std::string::npos);
        fs::remove(record);
    }

    // The table's value with the folder around it and the path inside it filled in.
    std::string exec(const std::string& rest) const {
        std::string value = *c.exec;
        for (const auto& [name, text] :
             {std::pair<std::string, std::string>{"{top}", top}, {"{rest}", rest}}) {
            auto at = value.find(name);
            EXPECT_NE(at, std::string::npos) << c.line;
            if (at != std::string::npos) value.replace(at, name.size(), text);
        }
        return value;
    }
};

class AutostartFolder : public ::testing::Test {
  protected:
    ConfigHome home;
    fs::path entry = home.autostart_entry();
    TestApp t;

    // The message boxes shown so far, once every task queued before has ended: a task on each
    // worker at once means that none of the earlier ones still runs. The latch is shared: a
    // worker may still be inside its wait when this returns, and must not find it gone.
    std::vector<std::string> messages() {
        auto all_busy = std::make_shared<std::latch>(task_workers);
        for (std::size_t i = 0; i < task_workers; ++i)
            EXPECT_TRUE(t.app.workers->tasks.post([all_busy] { all_busy->arrive_and_wait(); }));
        all_busy->wait();
        std::lock_guard lock(t.shell.messages_lock);
        return t.shell.messages;
    }
};

} // namespace

// Every path of the table that an entry can carry: the entry is written with the table's Exec
// value, GLib loads it, the validator passes it, and a launch starts the program with its path
// whole.
TEST(AutostartExec, EveryPathLoadsValidatesAndStartsTheProgramWithItsPathWhole) {
    ConfigHome home;
    for (const ExecCase& c : exec_cases()) {
        if (!c.exec) continue;
        const ProgramIn in(home.dir, c);
        recording_program(in.program, in.record);
        ASSERT_EQ(autostart_exec_value(in.program), in.exec("quillory") + " --autostart") << c.line;
        ASSERT_EQ(write_autostart(true, in.program), std::nullopt) << c.line;
        EXPECT_EQ(launched_argv(home.autostart_entry(), in.record),
                  (std::vector<std::string>{in.program, "--autostart"}))
            << c.line << "\n"
            << read_text(home.autostart_entry());
    }
}

// The table's paths that no entry can carry: no value, nothing written, and the reason returned.
TEST(AutostartExec, PathsNoEntryCanCarryAreRefused) {
    ConfigHome home;
    for (const ExecCase& c : exec_cases()) {
        if (c.exec) continue;
        const ProgramIn in(home.dir, c);
        EXPECT_FALSE(autostart_exec_value(in.program)) << c.line;
        EXPECT_EQ(write_autostart(true, in.program), std::string(autostart_path_refused)) << c.line;
        EXPECT_FALSE(fs::exists(home.autostart_entry())) << c.line;
    }
}

TEST(ProgramPath, AFileReplacedWhileRunningIsFoundAtItsPlaceWithoutTheSuffix) {
    ConfigHome home;
    fs::path program = home.dir / "bin" / "quillory";
    write_text(program, "version 1");
    // The running program's file, reachable the way /proc/self/exe reaches it once deleted.
    fs::path running = home.dir / "running";
    fs::create_hard_link(program, running);
    EXPECT_EQ(program_path_from(program.string(), running), program.string());

    // An upgrade puts a new file in its place: the link then reads "<path> (deleted)".
    write_text(home.dir / "bin" / "new", "version 2");
    fs::rename(home.dir / "bin" / "new", program);
    EXPECT_EQ(program_path_from(program.string() + " (deleted)", running), program.string());

    // Removed with nothing in its place: no path at all rather than one that names nothing.
    fs::remove(program);
    EXPECT_EQ(program_path_from(program.string() + " (deleted)", running), "");

    // A program whose name really ends so keeps it.
    fs::path odd = home.dir / "bin" / "quillory (deleted)";
    write_text(odd, "odd");
    EXPECT_EQ(program_path_from(odd.string(), odd), odd.string());

    EXPECT_EQ(own_program_path(), fs::read_symlink("/proc/self/exe").string());
}

TEST_F(AutostartFolder, SwitchingOnWritesTheRunningProgramAndOffRemovesIt) {
    EXPECT_FALSE(autostart_enabled());
    EXPECT_FALSE(shows_open_at_login(t.app));

    run_action(t.app, menu_action::ToggleOpenAtLogin{});
    ASSERT_TRUE(fs::is_regular_file(entry));
    EXPECT_TRUE(autostart_enabled());
    EXPECT_TRUE(shows_open_at_login(t.app));
    g_autoptr(GDesktopAppInfo) info = load_entry(entry);
    ASSERT_TRUE(info);
    EXPECT_EQ(
        command_line_of(info),
        (std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), "--autostart"}));

    run_action(t.app, menu_action::ToggleOpenAtLogin{});
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(shows_open_at_login(t.app));
    // Already gone: nothing to do and nothing reported.
    EXPECT_EQ(write_autostart(false), std::nullopt);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(messages().empty());
}

TEST_F(AutostartFolder, TheStartRewritesAnEntryForAMovedProgramAndWritesNoneWhereThereIsNone) {
    refresh_autostart(t.app);
    EXPECT_FALSE(fs::exists(entry));

    write_text(entry, "[Desktop Entry]\nType=Application\nName=Quillory\n"
                      "Exec=\"/old/place/quillory\" --autostart\n");
    ASSERT_TRUE(autostart_enabled());
    refresh_autostart(t.app);
    g_autoptr(GDesktopAppInfo) info = load_entry(entry);
    ASSERT_TRUE(info);
    EXPECT_EQ(
        command_line_of(info),
        (std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), "--autostart"}));
    // No temporary is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(AutostartFolder, SomethingElseInTheEntrysPlaceCountsAsOff) {
    fs::create_directories(entry);
    EXPECT_FALSE(autostart_enabled());
    set_autostart(t.app, true); // cannot replace a folder; ignored
    EXPECT_TRUE(fs::is_directory(entry));
    fs::remove(entry);
    ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0);
    EXPECT_FALSE(autostart_enabled()); // and reading it waits for no writer
}

// Desktop settings tools switch an entry off by a key; such an entry is off everywhere: in the
// panel, at the start (which must not rewrite it as on) and for the switch, whose press turns
// it on again.
TEST_F(AutostartFolder, AnEntryTheDesktopSwitchedOffStaysOffUntilSwitchedOn) {
    const std::string head = "[Desktop Entry]\nType=Application\nName=Quillory\n"
                             "Exec=\"/usr/bin/quillory\" --autostart\n";
    const std::vector<std::string> off = {
        head + "Hidden=true\n",
        head + "X-GNOME-Autostart-enabled=false\n",
        head + "Hidden = true \n",
        head + "X-GNOME-Autostart-enabled=0\n",
        head + "Hidden=false\nHidden=true\n", // the last of two holds
        "# switched off\n[Desktop Entry]\r\nHidden=true\r\nExec=quillory\r\n",
    };
    for (const std::string& text : off) {
        write_text(entry, text);
        EXPECT_FALSE(autostart_enabled()) << text;
        EXPECT_FALSE(shows_open_at_login(t.app)) << text;
        refresh_autostart(t.app);
        EXPECT_EQ(read_text(entry), text) << "a start rewrote it";

        run_action(t.app, menu_action::ToggleOpenAtLogin{});
        EXPECT_TRUE(autostart_enabled()) << text;
        g_autoptr(GDesktopAppInfo) info = load_entry(entry);
        ASSERT_TRUE(info);
        EXPECT_FALSE(g_desktop_app_info_get_is_hidden(info));
        EXPECT_FALSE(g_desktop_app_info_has_key(info, "X-GNOME-Autostart-enabled"));
    }
    const std::vector<std::string> on = {
        head,
        head + "Hidden=false\n",
        head + "X-GNOME-Autostart-enabled=true\n",
        head + "[Desktop Action Quit]\nHidden=true\nX-GNOME-Autostart-enabled=false\n",
        head + "X-GNOME-Autostart-enabled-later=false\nNoHidden=true\n",
    };
    for (const std::string& text : on) {
        write_text(entry, text);
        EXPECT_TRUE(autostart_enabled()) << text;
        EXPECT_TRUE(shows_open_at_login(t.app)) << text;
    }
}

// The entry is written as the settings file is: links planted where the writer once put its
// temporary file, or at the entry itself, are neither followed nor left in place.
TEST_F(AutostartFolder, PlantedLinksAreNeitherFollowedNorKept) {
    fs::path victim = home.dir / "victim";
    write_text(victim, "precious");
    fs::create_directories(entry.parent_path());
    fs::path old_temporary = entry;
    old_temporary += ".tmp";
    fs::create_symlink(victim, old_temporary);
    fs::create_symlink(victim, entry);
    write_text(victim, "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n");
    const std::string precious = read_text(victim);

    refresh_autostart(t.app);
    EXPECT_EQ(read_text(victim), precious);
    EXPECT_EQ(fs::symlink_status(entry).type(), fs::file_type::regular);
    g_autoptr(GDesktopAppInfo) info = load_entry(entry);
    ASSERT_TRUE(info);
    EXPECT_EQ(
        command_line_of(info),
        (std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), "--autostart"}));
    EXPECT_TRUE(fs::is_symlink(old_temporary)); // not ours to remove, and never written through
}

// Each press of the switch flips it, however close the presses come: the panel runs them as
// tasks side by side.
TEST_F(AutostartFolder, TwoQuickPressesFlipTheSwitchTwice) {
    int lost = 0;
    for (int round = 0; round < 300; ++round) {
        bool before = autostart_enabled();
        std::barrier together(2);
        auto press = [&] {
            together.arrive_and_wait();
            run_action(t.app, menu_action::ToggleOpenAtLogin{});
        };
        std::thread first(press);
        std::thread second(press);
        first.join();
        second.join();
        if (autostart_enabled() != before) ++lost;
    }
    EXPECT_EQ(lost, 0) << "of 300 double presses";
}

// A program path no entry can carry: nothing is written (an old entry stays as it was), the
// switch shows the entry's real state, and the user is told once.
TEST_F(AutostartFolder, AProgramPathNoEntryCanCarryIsToldOnce) {
    const std::string bad = "/opt/new\nline/quillory";
    toggle_autostart(t.app, bad);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(shows_open_at_login(t.app));

    const std::string old = "[Desktop Entry]\nType=Application\nName=Quillory\n"
                            "Exec=\"/old/place/quillory\" --autostart\n";
    write_text(entry, old);
    refresh_autostart(t.app, bad);
    set_autostart(t.app, true, bad);
    EXPECT_EQ(read_text(entry), old);
    EXPECT_EQ(messages(), std::vector<std::string>{autostart_path_refused});

    // A path that can be written is written as before.
    refresh_autostart(t.app, "/usr/bin/quillory");
    EXPECT_NE(read_text(entry).find("Exec=\"/usr/bin/quillory\" --autostart\n"), std::string::npos);
}
