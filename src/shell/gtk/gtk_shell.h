// The shell on GTK 3 and WebKitGTK: labelled windows, each a web view on the program's pages.
// Everything GTK happens on the main thread; other threads reach it through the main loop's
// post_to_main and wait_on_main.
#pragma once

#include "shell/gtk/main_loop.h"
#include "shell/page_call_queue.h"
#include "shell/runner.h"
#include "shell/shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>

namespace shell::gtk {

class GtkShell;

struct WindowRecord {
    GtkShell* shell = nullptr;
    std::string label;
    std::string page;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WindowEventHandler on_event;
    std::optional<Point> last_position; // as last reported, with the size read with it
    std::optional<Size> last_size;
    bool transparent = false;
    bool resizable = true;
    bool placed = false; // the program has put the window somewhere (set_outer_position)
    int page_width = 0;  // the size the page is laid out for, logical pixels
    int page_height = 0;
    bool closable = true;
    // The part of the window that shows (set_visible_area), logical pixels; none: all of it.
    std::optional<std::vector<cairo_rectangle_int_t>> visible_area;
    PageCallQueue calls{{}, {}}; // the page's calls, waiting until it is ready
    bool veiled = false;
    gulong unveil_wait = 0; // on the frame clock, while the veil waits for a drawing across
    gulong drawn_wait = 0;  // on the frame clock, while notify_when_drawn waits
};

class GtkShell final : public Shell {
  public:
    GtkShell(const ShellConfig& config, GtkApplication* application);

    void run_on_main(std::function<void()> work) override;
    void start_timer(std::chrono::milliseconds first, TimerTick tick) override;
    std::optional<std::string> create_window(const WindowSpec& look) override;
    bool window_exists(const std::string& label) override;
    void eval(const std::string& label, const std::string& script) override;
    void eval_latest(const std::string& label, const std::string& kind,
                     const std::string& script) override;
    void call_page_function(const std::string& label, const std::string& function,
                            std::vector<std::string> texts) override;
    void set_init_script(const std::string& label, const std::string& script) override;
    void reload(const std::string& label) override;
    void close_window(const std::string& label) override;
    void set_window_event_handler(const std::string& label, WindowEventHandler handler) override;
    std::optional<std::string> show_window(const std::string& label) override;
    std::optional<std::string> hide_window(const std::string& label) override;
    std::optional<std::string> set_outer_position(const std::string& label, Point p) override;
    std::optional<Point> outer_position(const std::string& label) override;
    std::optional<Size> outer_size(const std::string& label) override;
    std::optional<std::string> set_outer_size(const std::string& label, Size s) override;
    std::optional<std::string> set_outer_bounds(const std::string& label, Point p, Size s) override;
    std::optional<std::string> set_veiled(const std::string& label, bool veiled) override;
    std::optional<std::string> unveil_once_drawn(const std::string& label) override;
    std::optional<std::string> notify_when_drawn(const std::string& label, std::vector<Rect> area,
                                                 std::function<void()> drawn) override;
    std::optional<double> scale_factor(const std::string& label) override;
    MonitorAnswer current_monitor(const std::string& label) override;
    MonitorAnswer primary_monitor() override;
    MonitorAnswer monitor_at(Point physical) override;
    MonitorAnswer monitor_nearest(Point physical) override;
    void set_monitors_handler(std::function<void()> changed) override;
    std::optional<std::string> focus_window(const std::string& label) override;
    bool has_focus(const std::string& label) override;
    std::optional<std::string> release_focus(const std::string& label) override;
    std::optional<std::string> set_visible_area(const std::string& label,
                                                const std::vector<Rect>& area) override;
    std::optional<std::string> set_backdrop(const std::string& label, bool on) override;
    std::optional<std::string> start_dragging(const std::string& label) override;
    void message_box(const std::string& title, const std::string& text,
                     const std::string& owner) override;
    void message_box_until_closed(const std::string& title, const std::string& text,
                                  const std::string& owner) override;
    std::optional<std::string> choose_file(const FileChoice& choice) override;
    void exit(int code) override;

    // Main thread only.
    WindowRecord* find(const std::string& label);
    // Sets up a dialog to belong to the window labelled `owner` (choose_file).
    void adopt_dialog(GtkWindow* dialog, const std::string& owner);
    // Keeps a message box over the window labelled `owner` (none: the screen's middle) and in
    // view above every window of the program until it is destroyed.
    void keep_box_in_view(GtkWindow* box, const std::string& owner);
    // The message boxes have come, moved or gone: the windows that show only a part of
    // themselves leave out the boxes' places.
    void make_room_for_boxes();
    void forget(GtkWindow* window);
    void deliver_message(WindowRecord& record, JSCValue* value, WebKitScriptMessageReply* reply);
    // Runs the monitors handler once for a burst of the display's changes.
    void monitors_changed();
    const ShellConfig& config() const { return config_; }

  private:
    std::optional<std::string> build_on_main(const WindowSpec& look);
    // Shapes the window to its visible area, less the message boxes over it.
    void apply_visible_area(WindowRecord& record);
    // Hands `script` to the window's page on the main thread, once the page is ready.
    void submit_script(const std::string& label, std::string script, std::string kind);
    // Runs `act` on the window's record on the main thread; an error text when there is none.
    std::optional<std::string> with_window(const std::string& label,
                                           std::function<void(WindowRecord&)> act);

    const ShellConfig& config_;
    GtkApplication* application_;
    WebKitWebContext* context_;
    std::map<std::string, std::unique_ptr<WindowRecord>> windows_;
    std::vector<GtkWindow*> boxes_; // the message boxes open
    std::function<void()> on_monitors_;
    bool watching_monitors_ = false;
    guint monitors_idle_ = 0;
};

// Physical geometry of a GDK monitor.
Monitor describe_monitor(GdkMonitor* monitor);

} // namespace shell::gtk
