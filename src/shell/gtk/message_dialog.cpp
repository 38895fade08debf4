// The program's message box: GTK's information dialog, made on the main thread and left to close
// itself, so no thread waits while it is open unless it asked to.
#include "shell/gtk/gtk_shell.h"

#include <future>

namespace shell::gtk {

namespace {

// Made and shown on the main thread; `closed` runs there once the user dismisses it.
void show_message(const std::string& title, const std::string& text, std::function<void()> closed) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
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

void GtkShell::message_box(const std::string& title, const std::string& text) {
    wait_on_main([&title, &text] { show_message(title, text, nullptr); });
}

void GtkShell::message_box_until_closed(const std::string& title, const std::string& text) {
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    post_to_main(
        [title, text, closed] { show_message(title, text, [closed] { closed->set_value(); }); });
    done.wait();
}

} // namespace shell::gtk
