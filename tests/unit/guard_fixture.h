// An app for the guard's tests: the recording shell with the cat window on one monitor, the
// desktop fakes, a focus session running, and a clock that moves only when the guard sleeps.
#pragma once

#include "core/windows.h"
#include "fake_desktop.h"
#include "fake_shell.h"
#include "guard/walk_commands.h"

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

inline const shell::ForegroundWindow chromium_window{0x2a00007, "Cats - Chromium", 4242,
                                                     "/usr/lib/chromium/chromium"};
inline const shell::ForegroundWindow editor_window{0x3c00011, "notes.txt", 5151, "/usr/bin/gedit"};

struct GuardApp {
    TestApp t;
    FakeDesktop desktop;
    FakeAccessibility accessibility;
    std::chrono::steady_clock::time_point now;
    std::vector<std::chrono::milliseconds> sleeps;
    // Runs after each sleep with its length: the user acting while the guard waits.
    std::function<void(std::chrono::milliseconds)> on_sleep;

    explicit GuardApp(Prefs prefs = {}) : t(std::move(prefs)) {
        App& app = t.app;
        app.desktop = &desktop;
        app.accessibility = &accessibility;
        now = std::chrono::steady_clock::now() + 1h; // the creation's cooldown lies behind
        app.clock.now = [this] { return now; };
        app.clock.sleep = [this](std::chrono::milliseconds rest) {
            sleeps.push_back(rest);
            now += rest;
            if (on_sleep) on_sleep(rest);
        };
        t.shell.monitors = {make_monitor(0, 0, 1920, 1080)};
        (void)t.shell.create_window(cat_window(""));
        t.shell.windows[cat_label].position = {1600, 800};
        t.shell.windows[cat_label].size = {240, 236};
        set_state(R"({"mode":"focus","running":true})");
        desktop.foreground = {chromium_window};
        desktop.rects[chromium_window.id] = {100, 50, 1000, 700};
        accessibility.address_bars[chromium_window.id] = "https://www.youtube.com/watch?v=1";
    }

    App& app() { return t.app; }
    FakeShell& shell() { return t.shell; }

    void set_state(const std::string& json) {
        std::lock_guard lock(t.app.shared->host_lock);
        t.app.shared->host.last_state = nlohmann::json::parse(json);
    }

    // The scripts evaluated in one window, in order.
    std::vector<std::string> evals_in(const std::string& label) const {
        std::vector<std::string> found;
        for (const auto& [where, script] : t.shell.evals)
            if (where == label) found.push_back(script);
        return found;
    }
    std::vector<std::string> cat_calls() const {
        std::vector<std::string> found;
        for (const auto& script : evals_in(cat_label))
            if (script.starts_with("window.WT && WT.")) found.push_back(script.substr(16));
        return found;
    }

    // The overlay's drawing shows the arm at rest, as a user sees it: the reach starts.
    void show_the_reach() { t.shell.paint_drawn(walk_label); }
    // The paw taps, and the overlay's drawing shows it on the tab for a while: the tap acts.
    void hit() {
        handle_walk(t.app, {{"type", "hit"}});
        const std::size_t earlier = t.shell.timers.size();
        t.shell.paint_drawn(walk_label);
        t.shell.fire_timers(earlier);
    }

    SwatState swat() {
        std::lock_guard lock(t.app.shared->swat_lock);
        return t.app.shared->swat;
    }
    uint32_t swats() {
        std::lock_guard lock(t.app.shared->host_lock);
        return t.app.shared->host.prefs.swats;
    }
};
