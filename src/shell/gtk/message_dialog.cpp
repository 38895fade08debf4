// The program's message box: GTK's information dialog, made on the main thread and left to close
// itself, so no thread waits while it is open unless it asked to.
#include "shell/gtk/gtk_shell.h"

#include <future>

namespace shell::gtk {

namespace {

// Made and shown on the main thread; `closed` runs there once the user dismisses it.
void show_message(GtkShell& shell, const std::string& title, const std::string& text,
                  const std::string& owner, std::function<void()> closed) {
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    shell.adopt_dialog(GTK_WINDOW(dialog), owner);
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

// A dialog marked as one and left without a parent counts, for openbox and other window managers
// that follow the ICCCM, as belonging to every window of the program, and is kept above all of
// them, the cat lying across the screen included. So a dialog is an ordinary window to the window
// manager, kept above the window it is about when there is one.
void GtkShell::adopt_dialog(GtkWindow* dialog, const std::string& owner) {
    gtk_window_set_type_hint(dialog, GDK_WINDOW_TYPE_HINT_NORMAL);
    WindowRecord* record = owner.empty() ? nullptr : find(owner);
    if (record) {
        gtk_window_set_transient_for(dialog, record->window);
        gtk_window_set_position(dialog, GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        gtk_window_set_position(dialog, GTK_WIN_POS_CENTER);
    }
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
