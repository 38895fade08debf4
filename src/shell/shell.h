// What the host needs of the desktop: labelled web-view windows, script calls into them,
// the main thread with its timers, and the end of the process. The host sees nothing of the toolkit
// behind it; tests drive the host through a recording fake of this interface.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// How one window is made; every property not set keeps an ordinary framed window.
struct WindowSpec {
    std::string label;
    std::string page;        // asset path of the page, e.g. "index.html"
    std::string title;       // window title
    std::string init_script; // runs first in the top-level page at every document load
    int width = 0;           // inner size in logical pixels
    int height = 0;
    bool visible = true;
    bool transparent = false;
    bool decorated = true;
    bool shadow = true;
    bool always_on_top = false;
    bool skip_taskbar = false;
    bool resizable = true;
    bool maximizable = true;
    bool focusable = true;
    bool centered = false;
    // A layer over the desktop that the user looks through and clicks through: transparent,
    // never focused (window and view), above other windows and out of the taskbar, whatever
    // the fields above say.
    bool overlay = false;
    // Off: a close request from the desktop (Alt+F4, a panel's close) only reaches the window's
    // event handler, and the window stays.
    bool closable = true;
};

// What a file-open dialog offers: its title and one filter of extensions (without the dot), and
// the window it belongs to (see message_box).
struct FileChoice {
    std::string title;
    std::string filter_name;
    std::vector<std::string> extensions;
    std::string owner;
    bool operator==(const FileChoice&) const = default;
};

// A rectangle in physical pixels.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    unsigned width = 0;
    unsigned height = 0;
    bool operator==(const Size&) const = default;
};

// A monitor in physical pixels, with its work area (the monitor less panels and docks) and
// its scale factor (physical per logical pixel).
struct Monitor {
    Point position;
    Size size;
    Point work_position;
    Size work_size;
    double scale = 1.0;
    bool operator==(const Monitor&) const = default;
};

// A monitor query: nothing when the query failed, an empty inner value when it found no monitor.
using MonitorAnswer = std::optional<std::optional<Monitor>>;

// PageProcessEnded: the process behind the window's page ended (it crashed or was killed); the
// window stays and shows nothing live until its page is loaded again. DragEnded: a drag that
// start_dragging began is over, however it ended; the page never hears the release, which the
// desktop keeps while it moves the window.
enum class WindowEventKind { Moved, CloseRequested, Destroyed, PageProcessEnded, DragEnded };

struct WindowEvent {
    WindowEventKind kind;
    Point position; // for Moved: the new outer position in physical pixels
    // For Moved: the outer size read together with the position, where the shell knows it. A
    // position and a size asked for one after the other may each come from another of the moves
    // the desktop is carrying out.
    std::optional<Size> size = std::nullopt;
};

using WindowEventHandler = std::function<void(const WindowEvent&)>;

// A timer's work: returns how long to wait before it runs again, or nothing to stop.
using TimerTick = std::function<std::optional<std::chrono::milliseconds>()>;

class Shell {
  public:
    virtual ~Shell() = default;

    // Runs `work` on the main thread later; callable from any thread, never waits.
    virtual void run_on_main(std::function<void()> work) = 0;
    // Runs `tick` on the main thread after `first`, then again after each interval it returns,
    // until it returns nothing. For periodic work that belongs on the main thread anyway.
    virtual void start_timer(std::chrono::milliseconds first, TimerTick tick) = 0;

    // Creates a window; waits for the main thread. Returns the error text on failure.
    [[nodiscard]] virtual std::optional<std::string> create_window(const WindowSpec& look) = 0;
    virtual bool window_exists(const std::string& label) = 0;
    // Hands a script to the window's page; never waits, and does nothing without the window.
    // Until the page has said that it is ready (after its first load, after each reload, and after
    // its process ended and it was loaded again) the script waits, in order with the window's
    // other calls; past a bound the later ones are dropped (shell/page_call_queue.h).
    virtual void eval(const std::string& label, const std::string& script) = 0;
    // As eval, for a script that only brings the page up to date with the latest of something
    // (`kind`: the pointer's position, the panel's drawing): while it waits, it replaces the
    // waiting script of the same kind.
    virtual void eval_latest(const std::string& label, const std::string& kind,
                             const std::string& script) = 0;
    // Calls `function`, a function the window's top-level page defines (such as "WT.keys"), with
    // one argument: the list of texts. The script is the same at every call, so the page compiles
    // it once, and the texts reach it as data, never as script text. Nothing when the page lacks
    // the function. Never waits; nothing without the window; waits for the page as eval does.
    virtual void call_page_function(const std::string& label, const std::string& function,
                                    std::vector<std::string> texts) = 0;
    // Replaces the script that runs first in the window's top-level page, from its next document
    // load on; nothing without the window.
    virtual void set_init_script(const std::string& label, const std::string& script) = 0;
    // Loads the window's page afresh, its start script first; nothing without the window.
    virtual void reload(const std::string& label) = 0;
    // Destroys the window without a close request; nothing when it does not exist.
    virtual void close_window(const std::string& label) = 0;
    virtual void set_window_event_handler(const std::string& label, WindowEventHandler handler) = 0;

    // Geometry, in physical pixels. Each returns the error text on failure.
    [[nodiscard]] virtual std::optional<std::string> show_window(const std::string& label) = 0;
    [[nodiscard]] virtual std::optional<std::string> hide_window(const std::string& label) = 0;
    [[nodiscard]] virtual std::optional<std::string> set_outer_position(const std::string& label,
                                                                        Point p) = 0;
    virtual std::optional<Point> outer_position(const std::string& label) = 0;
    virtual std::optional<Size> outer_size(const std::string& label) = 0;
    [[nodiscard]] virtual std::optional<std::string> set_outer_size(const std::string& label,
                                                                    Size s) = 0;
    // Moves and resizes in one step, so that no picture shows the window at its new place with
    // its old size, or the other way round.
    [[nodiscard]] virtual std::optional<std::string> set_outer_bounds(const std::string& label,
                                                                      Point p, Size s) = 0;
    // A veiled window stays on screen and its page goes on drawing, but nothing of it shows. The
    // veil is in place before any geometry change asked for after it reaches the screen.
    [[nodiscard]] virtual std::optional<std::string> set_veiled(const std::string& label,
                                                                bool veiled) = 0;
    // Lifts the veil at the window's first paint whose drawing reaches its far corner (a window
    // stretched for a page drawn across it): a page that says it has drawn at a new size may not
    // have reached the window yet. set_veiled stops the wait.
    [[nodiscard]] virtual std::optional<std::string>
    unveil_once_drawn(const std::string& label) = 0;
    // Calls `drawn` once, on the main thread, after the first paint of the window whose drawing
    // shows something within `area` (physical pixels from its top-left corner): a pixel there
    // that is not wholly transparent. What its page drew there has then been handed to the
    // display server, which the page itself cannot tell. For a transparent window, to learn when
    // something its page moves into `area` shows. A later call replaces the wait; a window that
    // goes ends it unheard.
    [[nodiscard]] virtual std::optional<std::string>
    notify_when_drawn(const std::string& label, std::vector<Rect> area,
                      std::function<void()> drawn) = 0;
    virtual std::optional<double> scale_factor(const std::string& label) = 0;
    virtual MonitorAnswer current_monitor(const std::string& label) = 0;
    virtual MonitorAnswer primary_monitor() = 0;
    virtual MonitorAnswer monitor_at(Point physical) = 0;
    // The monitor that contains the point or, when none does, the one nearest to it.
    virtual MonitorAnswer monitor_nearest(Point physical) = 0;
    // `changed` runs on the main thread after monitors come, go or change size, once for each
    // burst of changes. A later call replaces the earlier handler.
    virtual void set_monitors_handler(std::function<void()> changed) = 0;
    [[nodiscard]] virtual std::optional<std::string> focus_window(const std::string& label) = 0;
    // Whether the window has the keyboard focus.
    virtual bool has_focus(const std::string& label) = 0;
    // The window gives up the keyboard focus when it has it: to the topmost shown window of
    // another program, or, where there is none, to no window at all (never to whatever lies under
    // the pointer, which may be this very window).
    [[nodiscard]] virtual std::optional<std::string> release_focus(const std::string& label) = 0;
    // Limits the window to the union of `area` (physical pixels from its top-left corner): outside
    // it the window neither shows nor costs anything to draw. For a large transparent window that
    // draws in a small part of itself.
    [[nodiscard]] virtual std::optional<std::string>
    set_visible_area(const std::string& label, const std::vector<Rect>& area) = 0;
    // A translucent backdrop behind the window's transparent parts, or none.
    [[nodiscard]] virtual std::optional<std::string> set_backdrop(const std::string& label,
                                                                  bool on) = 0;
    // Hands the window to the desktop, which moves it with the pointer until the button is
    // released; the window's handler then hears DragEnded.
    [[nodiscard]] virtual std::optional<std::string> start_dragging(const std::string& label) = 0;

    // An information dialog titled `title` with the text and one OK button. It stands over the
    // window labelled `owner`, the one it is about (with no owner, or when that window is gone
    // or hidden, in the middle of the screen), and above every window of the program, the cat
    // lying across the screen and the reach overlay included, so the user sees it at once.
    // Returns once it is up; it closes itself when dismissed, so nothing waits for the user.
    virtual void message_box(const std::string& title, const std::string& text,
                             const std::string& owner) = 0;

    // As message_box, but returns only once the user has dismissed the dialog. Never call it on
    // the main thread.
    virtual void message_box_until_closed(const std::string& title, const std::string& text,
                                          const std::string& owner) = 0;

    // A file-open dialog for one existing file, over the window `choice.owner` as message_box is,
    // offering only files whose extension (any letter case) is one of `extensions`. Waits for the
    // user: the chosen file's path, or nothing when they cancel. Never call it on the main thread.
    virtual std::optional<std::string> choose_file(const FileChoice& choice) = 0;

    // Ends the process with `code` once the main thread gets to it.
    virtual void exit(int code) = 0;
};

} // namespace shell
