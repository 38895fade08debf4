// A recording stand-in for the desktop shell: windows are plain records, monitors are set by the
// test, and every call that changes something is written to `calls` in order.
#pragma once

#include "core/app.h"
#include "main/wiring.h"
#include "shell/shell.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A main-loop timer as the host started it: the rest it asked for before its next run.
struct FakeTimer {
    std::chrono::milliseconds due;
    shell::TimerTick tick;
};

struct FakeWindow {
    shell::WindowSpec look;
    shell::Point position;
    shell::Size size;
    bool shown = false;
    bool veiled = false;
    bool backdrop = false;
    bool focused = false;
    // Moves and resizes asked for and not yet carried out by the window manager, in order
    // (FakeShell::desktop_lags).
    std::vector<std::pair<std::optional<shell::Point>, std::optional<shell::Size>>> asked;
    bool placed_since_hidden = false;
    std::optional<std::vector<shell::Rect>> visible_area; // the whole window when not set
    int loads = 1;                                        // the page's loads, the first at creation
    // notify_when_drawn's, until the test says the window has drawn there.
    std::vector<shell::Rect> drawn_area;
    std::function<void()> on_drawn;
    shell::WindowEventHandler on_event;
};

class FakeShell final : public shell::Shell {
  public:
    std::map<std::string, FakeWindow> windows;
    std::vector<shell::Monitor> monitors;
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> evals; // (label, script)
    struct PageCall {
        std::string label;
        std::string function;
        std::vector<std::string> texts;
        bool operator==(const PageCall&) const = default;
    };
    std::vector<PageCall> page_calls;
    std::optional<std::string> build_error;
    bool monitor_queries_fail = false;
    // Set to stand in for a real desktop: each move or resize takes effect, and is reported, only
    // once the window manager gets to it (apply_geometry); until then the window reads as it
    // stands. A hidden window reads as standing at the origin, as the toolkit forgets where it
    // stood, and one shown again with no place asked for since it was hidden is put at `wm_place`
    // by the window manager.
    bool desktop_lags = false;
    shell::Point wm_place{520, 544};
    double scale = 1.0; // of every window
    std::optional<int> exit_code;
    std::mutex messages_lock; // message boxes come from worker threads
    std::vector<std::string> messages;
    std::vector<std::string> message_titles;
    std::vector<std::string> message_owners;   // the window each message box stood over, or ""
    std::vector<FakeTimer> timers;             // running ones; stopped ones are removed
    std::vector<std::function<void()>> posted; // main-thread work not yet run
    std::function<void(const std::string&)> on_message;
    std::vector<shell::FileChoice> file_choices; // every file dialog shown, in order
    std::optional<std::string> chosen;           // what the user picks in each file dialog
    std::function<std::optional<std::string>(const shell::FileChoice&)> on_choose_file;
    std::function<void(const std::string& label, const std::string& script)> on_eval;
    // Runs after each window is made: the user or the page acting while the host builds.
    std::function<void(const shell::WindowSpec&)> on_create;

    void run_on_main(std::function<void()> work) override { posted.push_back(std::move(work)); }
    // The main loop gets to the work posted to it, and to what that work posts in turn.
    void run_posted() {
        while (!posted.empty()) {
            auto work = std::move(posted.front());
            posted.erase(posted.begin());
            work();
        }
    }
    // Workers may start timers (the input relay does): the call is recorded under a lock and
    // told to `on_timer`; the test reads `timers` once it knows the worker is done.
    std::mutex timers_lock;
    std::function<void(std::chrono::milliseconds first)> on_timer;
    void start_timer(std::chrono::milliseconds first, shell::TimerTick tick) override {
        std::lock_guard lock(timers_lock);
        timers.push_back({first, std::move(tick)});
        if (on_timer) on_timer(first);
    }

    // Runs every timer once, as the main loop would when each one's rest is over; or only those
    // started since there were `from`.
    void fire_timers(std::size_t from = 0) {
        for (std::size_t i = from; i < timers.size();) {
            auto next = timers[i].tick();
            if (next) {
                timers[i++].due = *next;
            } else {
                timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }

    std::optional<std::string> create_window(const shell::WindowSpec& look) override {
        calls.push_back("create " + look.label);
        if (build_error) return build_error;
        FakeWindow& window = windows[look.label];
        window.look = look;
        window.size = {static_cast<unsigned>(look.width), static_cast<unsigned>(look.height)};
        window.shown = look.visible;
        if (on_create) on_create(look);
        return std::nullopt;
    }
    bool window_exists(const std::string& label) override { return windows.count(label) > 0; }
    void eval(const std::string& label, const std::string& script) override {
        if (!windows.count(label)) return;
        evals.emplace_back(label, script);
        if (on_eval) on_eval(label, script);
    }
    // The kind of each eval_latest script, by its index in `evals`.
    std::map<std::size_t, std::string> eval_kinds;
    void eval_latest(const std::string& label, const std::string& kind,
                     const std::string& script) override {
        if (!windows.count(label)) return;
        eval_kinds[evals.size()] = kind;
        eval(label, script);
    }
    void call_page_function(const std::string& label, const std::string& function,
                            std::vector<std::string> texts) override {
        if (!windows.count(label)) return;
        page_calls.push_back({label, function, std::move(texts)});
    }
    void set_init_script(const std::string& label, const std::string& script) override {
        if (auto* w = find(label)) w->look.init_script = script;
    }
    void reload(const std::string& label) override {
        calls.push_back("reload " + label);
        if (auto* w = find(label)) ++w->loads;
    }
    void close_window(const std::string& label) override {
        calls.push_back("close " + label);
        windows.erase(label);
    }
    void set_window_event_handler(const std::string& label,
                                  shell::WindowEventHandler handler) override {
        if (auto* w = find(label)) w->on_event = std::move(handler);
    }
    std::optional<std::string> show_window(const std::string& label) override {
        return act(label, "show", [this](FakeWindow& w) {
            if (desktop_lags && !w.shown && !w.placed_since_hidden)
                w.asked.push_back({wm_place, std::nullopt});
            w.shown = true;
        });
    }
    std::optional<std::string> hide_window(const std::string& label) override {
        return act(label, "hide", [](FakeWindow& w) {
            w.shown = false;
            w.placed_since_hidden = false;
        });
    }
    // The window manager carries out what was asked of the window (the next `count` requests),
    // one after the other, and the window reports each new place.
    void apply_geometry(const std::string& label, std::size_t count = SIZE_MAX) {
        FakeWindow* w = find(label);
        for (; count > 0 && w && !w->asked.empty(); --count) {
            auto [position, size] = w->asked.front();
            w->asked.erase(w->asked.begin());
            w->position = position.value_or(w->position);
            w->size = size.value_or(w->size);
            if (w->shown && w->on_event)
                w->on_event({shell::WindowEventKind::Moved, w->position, w->size});
            w = find(label); // the handler may have changed the windows
        }
    }
    std::optional<std::string> set_outer_position(const std::string& label,
                                                  shell::Point p) override {
        if (desktop_lags)
            return act(label, "move " + std::to_string(p.x) + "," + std::to_string(p.y),
                       [p](FakeWindow& w) {
                           w.asked.push_back({p, std::nullopt});
                           w.placed_since_hidden = true;
                       });
        auto error = act(label, "move " + std::to_string(p.x) + "," + std::to_string(p.y),
                         [p](FakeWindow& w) { w.position = p; });
        // As the desktop does: a move is reported to whoever listens at the time.
        if (auto* w = find(label); w && w->on_event)
            w->on_event({shell::WindowEventKind::Moved, p, w->size});
        return error;
    }
    std::optional<shell::Point> outer_position(const std::string& label) override {
        if (auto* w = find(label)) return desktop_lags && !w->shown ? shell::Point{} : w->position;
        return std::nullopt;
    }
    std::optional<shell::Size> outer_size(const std::string& label) override {
        if (auto* w = find(label)) return w->size;
        return std::nullopt;
    }
    std::optional<std::string> set_outer_size(const std::string& label, shell::Size s) override {
        return act(label, "resize " + std::to_string(s.width) + "x" + std::to_string(s.height),
                   [this, s](FakeWindow& w) {
                       if (desktop_lags)
                           w.asked.push_back({std::nullopt, s});
                       else
                           w.size = s;
                   });
    }
    std::optional<std::string> set_outer_bounds(const std::string& label, shell::Point p,
                                                shell::Size s) override {
        const std::string call = "bounds " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                                 std::to_string(s.width) + "x" + std::to_string(s.height);
        if (desktop_lags)
            return act(label, call, [p, s](FakeWindow& w) {
                w.asked.push_back({p, s});
                w.placed_since_hidden = true;
            });
        auto error = act(label, call, [p, s](FakeWindow& w) {
            w.position = p;
            w.size = s;
        });
        if (auto* w = find(label); w && w->on_event)
            w->on_event({shell::WindowEventKind::Moved, p, s});
        return error;
    }
    std::optional<std::string> set_veiled(const std::string& label, bool veiled) override {
        return act(label, veiled ? "veil" : "unveil",
                   [veiled](FakeWindow& w) { w.veiled = veiled; });
    }
    std::optional<std::string> unveil_once_drawn(const std::string& label) override {
        return act(label, "unveil once drawn", [](FakeWindow& w) { w.veiled = false; });
    }
    std::optional<std::string> notify_when_drawn(const std::string& label,
                                                 std::vector<shell::Rect> area,
                                                 std::function<void()> drawn) override {
        return act(label, "notify when drawn", [&](FakeWindow& w) {
            w.drawn_area = std::move(area);
            w.on_drawn = std::move(drawn);
        });
    }
    // The window's drawing shows something within the area waited for: the one waiting is told,
    // once. False when nobody waited.
    bool paint_drawn(const std::string& label) {
        FakeWindow* w = find(label);
        if (!w || !w->on_drawn) return false;
        auto drawn = std::move(w->on_drawn);
        w->on_drawn = nullptr;
        drawn();
        return true;
    }
    std::optional<double> scale_factor(const std::string&) override { return scale; }
    shell::MonitorAnswer current_monitor(const std::string& label) override {
        if (monitor_queries_fail || !find(label)) return std::nullopt;
        return containing(find(label)->position);
    }
    shell::MonitorAnswer primary_monitor() override {
        if (monitor_queries_fail) return std::nullopt;
        if (monitors.empty()) return std::optional<shell::Monitor>();
        return std::optional<shell::Monitor>(monitors.front());
    }
    shell::MonitorAnswer monitor_at(shell::Point p) override {
        if (monitor_queries_fail) return std::nullopt;
        return containing(p);
    }
    shell::MonitorAnswer monitor_nearest(shell::Point p) override {
        if (monitor_queries_fail) return std::nullopt;
        if (auto inside = containing(p)) return inside;
        std::optional<shell::Monitor> best;
        long best_distance = 0;
        for (const auto& m : monitors) {
            long right = m.position.x + static_cast<long>(m.size.width) - 1;
            long bottom = m.position.y + static_cast<long>(m.size.height) - 1;
            long dx = std::max({m.position.x - long(p.x), 0L, p.x - right});
            long dy = std::max({m.position.y - long(p.y), 0L, p.y - bottom});
            if (!best || dx * dx + dy * dy < best_distance) {
                best = m;
                best_distance = dx * dx + dy * dy;
            }
        }
        return best;
    }
    std::function<void()> on_monitors;
    void set_monitors_handler(std::function<void()> changed) override {
        on_monitors = std::move(changed);
    }
    // The desktop's monitors become `now`, and whoever listens hears of it.
    void change_monitors(std::vector<shell::Monitor> now) {
        monitors = std::move(now);
        if (on_monitors) on_monitors();
    }
    // The desktop ends the window drag, as at the button's release.
    void end_drag(const std::string& label) {
        if (auto* w = find(label); w && w->on_event)
            w->on_event({shell::WindowEventKind::DragEnded, {}});
    }
    std::optional<std::string> focus_window(const std::string& label) override {
        for (auto& [name, window] : windows)
            window.focused = false;
        return act(label, "focus", [](FakeWindow& w) { w.focused = true; });
    }
    bool has_focus(const std::string& label) override {
        FakeWindow* w = find(label);
        return w && w->focused;
    }
    std::optional<std::string> release_focus(const std::string& label) override {
        return act(label, "release focus", [](FakeWindow& w) { w.focused = false; });
    }
    std::optional<std::string> set_visible_area(const std::string& label,
                                                const std::vector<shell::Rect>& area) override {
        calls.push_back("area " + label);
        auto* w = find(label);
        if (!w) return "no window " + label;
        w->visible_area = area;
        return std::nullopt;
    }
    std::optional<std::string> set_backdrop(const std::string& label, bool on) override {
        return act(label, on ? "backdrop on" : "backdrop off",
                   [on](FakeWindow& w) { w.backdrop = on; });
    }
    std::optional<std::string> start_dragging(const std::string& label) override {
        return act(label, "drag", [](FakeWindow&) {});
    }
    void exit(int code) override { exit_code = code; }
    void message_box(const std::string& title, const std::string& text,
                     const std::string& owner) override {
        {
            std::lock_guard lock(messages_lock);
            messages.push_back(text);
            message_titles.push_back(title);
            message_owners.push_back(owner);
        }
        if (on_message) on_message(text); // a test may hold the dialog open here
    }

    // Waits like the real one only as long as `on_message` holds it.
    void message_box_until_closed(const std::string& title, const std::string& text,
                                  const std::string& owner) override {
        message_box(title, text, owner);
    }

    // Answers with `chosen` (nothing: the user cancels), or with what `on_choose_file` says.
    std::optional<std::string> choose_file(const shell::FileChoice& choice) override {
        {
            std::lock_guard lock(messages_lock);
            file_choices.push_back(choice);
        }
        if (on_choose_file) return on_choose_file(choice);
        return chosen;
    }

    // A close request from the desktop: the handler hears of it, and a closable window goes.
    // The handler may destroy the window itself: it runs from a copy, and the window is looked
    // up again after it.
    void request_close(const std::string& label) {
        FakeWindow* w = find(label);
        if (!w) return;
        const bool closable = w->look.closable;
        if (auto handler = w->on_event) handler({shell::WindowEventKind::CloseRequested, {}});
        if (closable) destroy(label);
    }
    // The window goes away without being asked, as when the desktop kills it.
    void destroy(const std::string& label) {
        auto it = windows.find(label);
        if (it == windows.end()) return;
        auto handler = std::move(it->second.on_event);
        windows.erase(it);
        if (handler) handler({shell::WindowEventKind::Destroyed, {}});
    }
    // The process behind the window's page ended.
    void end_page_process(const std::string& label) {
        if (auto* w = find(label); w && w->on_event)
            w->on_event({shell::WindowEventKind::PageProcessEnded, {}});
    }
    FakeWindow* find(const std::string& label) {
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : &it->second;
    }

  private:
    std::optional<std::string> act(const std::string& label, const std::string& what,
                                   const std::function<void(FakeWindow&)>& change) {
        calls.push_back(what + " " + label);
        FakeWindow* w = find(label);
        if (!w) return "no window " + label;
        change(*w);
        return std::nullopt;
    }
    std::optional<shell::Monitor> containing(shell::Point p) const {
        for (const auto& m : monitors)
            if (p.x >= m.position.x && p.y >= m.position.y &&
                p.x < m.position.x + static_cast<int>(m.size.width) &&
                p.y < m.position.y + static_cast<int>(m.size.height))
                return m;
        return std::nullopt;
    }
};

// An application on the fake shell with its state in a fresh temporary data folder.
struct TestApp {
    FakeShell shell;
    std::filesystem::path dir;
    App app{shell, {"quillory"}, nullptr};

    explicit TestApp(Prefs prefs = {}) {
        dir = std::filesystem::temp_directory_path() /
              ("quillory-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(dir);
        app.shared = std::make_unique<Shared>(dir, std::move(prefs));
        wire_features(app);
    }
    ~TestApp() {
        app.shared.reset(); // its writer writes what is pending before the folder goes
        std::filesystem::remove_all(dir);
    }

    static int& counter() {
        static int n = 0;
        return n;
    }
};

inline shell::Monitor make_monitor(int x, int y, unsigned w, unsigned h, double scale = 1.0,
                                   unsigned work_h_less = 0) {
    return {{x, y}, {w, h}, {x, y}, {w, h - work_h_less}, scale};
}
