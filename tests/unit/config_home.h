// Points $XDG_CONFIG_HOME at a fresh folder of the test's own for its lifetime, so that what is
// written there (start at login, for one) never reaches the user's own configuration.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

struct ConfigHome {
    std::filesystem::path dir;
    std::optional<std::string> saved;

    ConfigHome() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Numbered too: a test may hold several, one per app under test.
        static int count = 0;
        dir = std::filesystem::temp_directory_path() /
              ("quillory-config-" + std::to_string(::getpid()) + "-" +
               (test ? std::string(test->test_suite_name()) + "." + test->name() : "none") + "-" +
               std::to_string(count++));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved = old;
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~ConfigHome() {
        if (saved)
            ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir);
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    std::filesystem::path autostart_entry() const {
        return dir / "autostart" / "app.quillory.windows.desktop";
    }
};
