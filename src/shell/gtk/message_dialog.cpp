// The program's message box: GTK's information dialog, made on the main thread and left to close
// itself, so no thread waits while it is open.
#include "shell/gtk/gtk_shell.h"

namespace shell::gtk {

void GtkShell::message_box(const std::string& title, const std::string& text) {
    wait_on_main([&title, &text] {
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_INFO,
                                                   GTK_BUTTONS_OK, "%s", text.c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
        // Closing the window counts as dismissing it, like OK.
        g_signal_connect_swapped(dialog, "response", G_CALLBACK(gtk_widget_destroy), dialog);
        gtk_widget_show_all(dialog);
    });
}

} // namespace shell::gtk
