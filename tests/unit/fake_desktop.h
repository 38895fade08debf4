// Recording stand-ins for other programs' windows and their accessibility: the test scripts the
// foreground window (one answer per query, the last one repeating) and what each window's
// accessibility shows; every request is written to `calls` in order. Safe from any thread.
#pragma once

#include "shell/accessibility.h"
#include "shell/desktop.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FakeDesktop final : public shell::Desktop {
  public:
    // Answers of successive foreground queries; the last one stays.
    std::deque<std::optional<shell::ForegroundWindow>> foreground;
    std::map<shell::WindowId, shell::Rect> rects; // a window missing here is gone
    // Whether a modifier key is held; nothing: the keyboard cannot be asked.
    std::optional<bool> modifiers = false;
    std::optional<std::string> minimise_error;
    std::optional<std::string> ctrl_w_error;
    // Runs before each foreground answer, outside the fake's lock: the user acting meanwhile.
    std::function<void()> on_foreground;

    std::optional<shell::ForegroundWindow> foreground_window() override {
        if (on_foreground) on_foreground();
        std::lock_guard guard(lock_);
        calls_.push_back("foreground");
        if (foreground.empty()) return std::nullopt;
        auto answer = foreground.front();
        if (foreground.size() > 1) foreground.pop_front();
        return answer;
    }
    std::optional<shell::Rect> window_rect(shell::WindowId window) override {
        std::lock_guard guard(lock_);
        calls_.push_back("rect " + std::to_string(window));
        auto it = rects.find(window);
        if (it == rects.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::string> minimise_window(shell::WindowId window) override {
        std::lock_guard guard(lock_);
        calls_.push_back("minimise " + std::to_string(window));
        return minimise_error;
    }
    // Each window's owner as it is now, (pid, start), where the test says; a window missing here
    // is still its first owner's.
    std::map<shell::WindowId, std::pair<std::uint32_t, std::uint64_t>> owners;
    // Fails for a window that is gone (missing from `rects`), or whose id now names another
    // process's window (`owners`); the window then has the focus.
    std::optional<std::string> activate_window(const shell::ForegroundWindow& window) override {
        std::lock_guard guard(lock_);
        calls_.push_back("activate " + std::to_string(window.id));
        if (!rects.count(window.id)) return std::string("the window is gone");
        auto owner = owners.find(window.id);
        if (owner != owners.end() && owner->second != std::pair(window.pid, window.started))
            return std::string("the window now belongs to another program");
        foreground = {window};
        return std::nullopt;
    }
    // Refused, as the desktop refuses, unless the window is the one in front (the answer the
    // next foreground query would give) and no modifier is known to be up: "ctrl+w <id>" when
    // the keys went out, "ctrl+w <id> refused" when not.
    std::optional<std::string> send_ctrl_w_to(shell::WindowId window) override {
        std::lock_guard guard(lock_);
        std::optional<std::string> refused;
        if (foreground.empty() || !foreground.front() || foreground.front()->id != window)
            refused = "the window is no longer the active one";
        else if (modifiers != false)
            refused = "a modifier key is held";
        else
            refused = ctrl_w_error;
        calls_.push_back("ctrl+w " + std::to_string(window) + (refused ? " refused" : ""));
        return refused;
    }

    std::vector<std::string> calls() {
        std::lock_guard guard(lock_);
        return calls_;
    }

  private:
    std::mutex lock_;
    std::vector<std::string> calls_;
};

class FakeAccessibility final : public shell::Accessibility {
  public:
    // By window id; a window missing here shows nothing.
    std::map<shell::WindowId, std::string> address_bars;
    std::map<shell::WindowId, shell::Rect> selected_tabs;
    // Runs before each answer, outside the fake's lock: the user acting while a slow program
    // answers.
    std::function<void()> on_query;

    std::optional<std::string> address_bar(const shell::ForegroundWindow& window,
                                           std::chrono::milliseconds bound) override {
        return answer("address bar", address_bars, window, bound);
    }
    std::optional<shell::Rect> selected_tab(const shell::ForegroundWindow& window,
                                            std::chrono::milliseconds bound) override {
        return answer("selected tab", selected_tabs, window, bound);
    }

    // "address bar <id> <bound>ms", "selected tab <id> <bound>ms"
    std::vector<std::string> calls() {
        std::lock_guard guard(lock_);
        return calls_;
    }

  private:
    template <class T>
    std::optional<T> answer(const char* what, const std::map<shell::WindowId, T>& shown,
                            const shell::ForegroundWindow& window,
                            std::chrono::milliseconds bound) {
        if (on_query) on_query();
        std::lock_guard guard(lock_);
        calls_.push_back(std::string(what) + " " + std::to_string(window.id) + " " +
                         std::to_string(bound.count()) + "ms");
        auto it = shown.find(window.id);
        if (it == shown.end()) return std::nullopt;
        return it->second;
    }

    std::mutex lock_;
    std::vector<std::string> calls_;
};
