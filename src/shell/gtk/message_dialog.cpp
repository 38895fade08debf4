// The program's message box: GTK's information dialog, made on the main thread and left to close
// itself, so no thread waits while it is open unless it asked to.
#include "shell/gtk/gtk_shell.h"

#include <algorithm>
#include <future>

namespace shell::gtk {

namespace {

// Over the middle of the window `owner`, inside the work area of its monitor; in the middle of
// the screen when it is not on screen.
void place_over(GtkWindow* box, GtkWindow* owner) {
    GdkWindow* parent = owner ? gtk_widget_get_window(GTK_WIDGET(owner)) : nullptr;
    if (!parent || !gtk_widget_get_mapped(GTK_WIDGET(owner))) {
        gtk_window_set_position(box, GTK_WIN_POS_CENTER);
        return;
    }
    GtkRequisition size;
    gtk_widget_get_preferred_size(GTK_WIDGET(box), nullptr, &size);
    int x = 0, y = 0;
    gdk_window_get_origin(parent, &x, &y);
    x += (gtk_widget_get_allocated_width(GTK_WIDGET(owner)) - size.width) / 2;
    y += (gtk_widget_get_allocated_height(GTK_WIDGET(owner)) - size.height) / 2;
    GdkRectangle area;
    gdk_monitor_get_workarea(
        gdk_display_get_monitor_at_window(gdk_window_get_display(parent), parent), &area);
    x = std::clamp(x, area.x, std::max(area.x, area.x + area.width - size.width));
    y = std::clamp(y, area.y, std::max(area.y, area.y + area.height - size.height));
    gtk_window_move(box, x, y);
}

// Made and shown on the main thread; `closed` runs there once the user dismisses it.
void show_message(GtkShell& shell, const std::string& title, const std::string& text,
                  const std::string& owner, std::function<void()> closed) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    shell.keep_box_in_view(GTK_WINDOW(dialog), owner);
    auto* after = new std::function<void()>(std::move(closed));
    // Closing the window counts as dismissing it, like OK.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkWidget* widget, gint, gpointer data) {
                         gtk_widget_destroy(widget);
                         auto* done = static_cast<std::function<void()>*>(data);
                         if (*done) (*done)();
                         delete done;
                     }),
                     after);
    gtk_widget_show_all(dialog);
}

} // namespace

// A dialog without a parent belongs, for openbox and the other window managers that follow the
// ICCCM, to every window of the program (its window group), and they keep it above all of them,
// whichever is raised later: the cat lying across the screen, the panel, the tour. So a message
// is never hidden by a window of ours; it stands over the window it is about by its place alone.
// The reach overlay, which no window manager stacks, leaves the box's place out of its shape.
void GtkShell::keep_box_in_view(GtkWindow* box, const std::string& owner) {
    gtk_window_set_type_hint(box, GDK_WINDOW_TYPE_HINT_DIALOG);
    WindowRecord* record = owner.empty() ? nullptr : find(owner);
    place_over(box, record ? record->window : nullptr);
    boxes_.push_back(box);
    auto moved = +[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        static_cast<GtkShell*>(data)->make_room_for_boxes();
        return FALSE;
    };
    g_signal_connect(box, "map-event", G_CALLBACK(moved), this);
    g_signal_connect(box, "configure-event", G_CALLBACK(moved), this);
    g_signal_connect(box, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                         auto* shell = static_cast<GtkShell*>(data);
                         std::erase(shell->boxes_, GTK_WINDOW(widget));
                         shell->make_room_for_boxes();
                     }),
                     this);
}

void GtkShell::make_room_for_boxes() {
    for (const auto& [label, record] : windows_)
        apply_visible_area(*record);
}

void GtkShell::message_box(const std::string& title, const std::string& text,
                           const std::string& owner) {
    wait_on_main(
        [this, &title, &text, &owner] { show_message(*this, title, text, owner, nullptr); });
}

void GtkShell::message_box_until_closed(const std::string& title, const std::string& text,
                                        const std::string& owner) {
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    post_to_main([this, title, text, owner, closed] {
        show_message(*this, title, text, owner, [closed] { closed->set_value(); });
    });
    done.wait();
}

} // namespace shell::gtk
