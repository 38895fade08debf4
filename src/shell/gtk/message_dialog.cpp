// The program's message box: GTK's information dialog, made and run on the main thread while
// the asking thread waits for it to be dismissed.
#include "shell/gtk/gtk_shell.h"

#include <future>

namespace shell::gtk {

namespace {

void on_response(GtkDialog* dialog, gint, gpointer done) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
    static_cast<std::promise<void>*>(done)->set_value();
}

} // namespace

void GtkShell::message_box(const std::string& text) {
    std::promise<void> done;
    run_on_main([&text, &done] {
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_INFO,
                                                   GTK_BUTTONS_OK, "%s", text.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), "Quillory");
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        // Closing the window counts as dismissing it, like OK.
        g_signal_connect(dialog, "response", G_CALLBACK(on_response), &done);
        gtk_widget_show_all(dialog);
    });
    done.get_future().wait();
}

} // namespace shell::gtk
