#include "shell/gtk/window_fit.h"

#include "shell/page_fit.h"

#include <algorithm>

namespace shell::gtk {

namespace {

// Room for a title bar and borders before the window manager has told us its frame: a little
// more than common themes take, so the window rarely has to shrink once it is up.
constexpr int guessed_frame_width = 8;
constexpr int guessed_frame_height = 36;

GdkMonitor* monitor_under_pointer(GdkDisplay* display) {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) {
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y)) return monitor;
    }
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    return primary ? primary : gdk_display_get_monitor(display, 0);
}

void apply(WindowRecord& record, const PageFit& fit) {
    GdkGeometry hints{};
    hints.min_width = hints.max_width = fit.width;
    hints.min_height = hints.max_height = fit.height;
    gtk_window_set_geometry_hints(record.window, nullptr, &hints,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    gtk_window_resize(record.window, fit.width, fit.height);
    webkit_web_view_set_zoom_level(record.view, fit.zoom);
}

gboolean on_first_map(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(on_first_map), data);
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    GdkMonitor* monitor =
        gdk_window ? gdk_display_get_monitor_at_window(gtk_widget_get_display(widget), gdk_window)
                   : nullptr;
    if (!monitor) return FALSE;
    GdkRectangle work, frame;
    gdk_monitor_get_workarea(monitor, &work);
    gdk_window_get_frame_extents(gdk_window, &frame);
    int inner_width = 0, inner_height = 0;
    gtk_window_get_size(record->window, &inner_width, &inner_height);
    int frame_width = std::max(0, frame.width - inner_width);
    int frame_height = std::max(0, frame.height - inner_height);
    PageFit fit = fit_page(record->page_width, record->page_height, work.width - frame_width,
                           work.height - frame_height);
    if (fit.width != inner_width || fit.height != inner_height) apply(*record, fit);
    int outer_width = fit.width + frame_width, outer_height = fit.height + frame_height;
    bool inside = frame.x >= work.x && frame.y >= work.y &&
                  frame.x + outer_width <= work.x + work.width &&
                  frame.y + outer_height <= work.y + work.height;
    // Centred, as it was asked to open, now that its whole frame is known.
    if (!inside)
        gtk_window_move(record->window, work.x + std::max(0, (work.width - outer_width) / 2),
                        work.y + std::max(0, (work.height - outer_height) / 2));
    return FALSE;
}

} // namespace

void fit_before_showing(WindowRecord& record) {
    GdkMonitor* monitor = monitor_under_pointer(gtk_widget_get_display(GTK_WIDGET(record.window)));
    if (!monitor) return;
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    PageFit fit = fit_page(record.page_width, record.page_height, work.width - guessed_frame_width,
                           work.height - guessed_frame_height);
    apply(record, fit);
}

void refit_when_mapped(WindowRecord& record) {
    g_signal_connect(record.window, "map-event", G_CALLBACK(on_first_map), &record);
}

} // namespace shell::gtk
