// A recording stand-in for the desktop's tray: the icon it was asked to build and, in order,
// every tooltip and item text it was sent. Safe to call from several threads.
#pragma once

#include "config_home.h"
#include "fake_shell.h"
#include "shell/tray.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class FakeTray final : public shell::Tray {
  public:
    std::optional<shell::TraySpec> request; // set once built
    shell::TrayItemHandler on_item;
    shell::TrayEventHandler on_event;
    std::optional<std::string> create_error;
    std::string tooltip;
    std::map<std::string, std::string> labels; // item id -> text
    std::vector<std::string> calls;            // "tooltip <icon> <text>", "label <item> <text>"

    std::optional<std::string> create(const shell::TraySpec& wanted, shell::TrayItemHandler item,
                                      shell::TrayEventHandler event) override {
        std::lock_guard guard(lock_);
        if (create_error) return create_error;
        request = wanted;
        on_item = std::move(item);
        on_event = std::move(event);
        tooltip = wanted.tooltip;
        for (const auto& entry : wanted.menu)
            if (!entry.separator) labels[entry.id] = entry.label;
        return std::nullopt;
    }
    void set_tooltip(const std::string& icon_id, const std::string& text) override {
        std::lock_guard guard(lock_);
        calls.push_back("tooltip " + icon_id + " " + text);
        if (request && request->id == icon_id) tooltip = text;
    }
    void set_item_label(const std::string& item_id, const std::string& text) override {
        std::lock_guard guard(lock_);
        calls.push_back("label " + item_id + " " + text);
        if (auto it = labels.find(item_id); it != labels.end()) it->second = text;
    }

  private:
    std::mutex lock_;
};

// An application on the fake shell with a fake tray, a small icon and a configuration folder of
// its own: its start may rewrite the login entry, which must never be the user's.
struct TrayTestApp : TestApp {
    ConfigHome home;
    FakeTray tray;

    explicit TrayTestApp(Prefs prefs = {}) : TestApp(std::move(prefs)) {
        app.tray = &tray;
        app.icon = shell::Icon{1, 1, {255, 0, 0, 255}};
        shell.monitors = {make_monitor(0, 0, 1280, 800)};
    }
    // The tray goes before the app: end the app's threads while they could still reach it.
    ~TrayTestApp() { app.workers.reset(); }
};
