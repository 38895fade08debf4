// The file-open dialog: GTK's file chooser, made on the main thread; the asking thread waits for
// the user's answer.
#include "shell/gtk/gtk_shell.h"

#include <cctype>
#include <future>

namespace shell::gtk {

namespace {

// "wav" becomes "*.[wW][aA][vV]": GTK 3's patterns match letter case exactly.
std::string any_case_pattern(const std::string& extension) {
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (std::isalpha(c))
            pattern += std::string("[") + char(std::tolower(c)) + char(std::toupper(c)) + "]";
        else if (c == '*' || c == '?' || c == '[' || c == ']')
            pattern += std::string("[") + char(c) + "]";
        else
            pattern += char(c);
    }
    return pattern;
}

using Answer = std::promise<std::optional<std::string>>;

void show_chooser(GtkShell& shell, const FileChoice& choice, std::shared_ptr<Answer> answer) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        choice.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
        "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, choice.filter_name.c_str());
    for (const auto& extension : choice.extensions)
        gtk_file_filter_add_pattern(filter, any_case_pattern(extension).c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    shell.adopt_dialog(GTK_WINDOW(dialog), choice.owner);
    auto* held = new std::shared_ptr<Answer>(std::move(answer));
    g_signal_connect(
        dialog, "response", G_CALLBACK(+[](GtkWidget* widget, gint response, gpointer data) {
            auto* promise = static_cast<std::shared_ptr<Answer>*>(data);
            std::optional<std::string> path;
            if (response == GTK_RESPONSE_ACCEPT) {
                if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(widget))) {
                    path = name;
                    g_free(name);
                }
            }
            gtk_widget_destroy(widget);
            (*promise)->set_value(std::move(path));
            delete promise;
        }),
        held);
    gtk_widget_show_all(dialog);
}

} // namespace

// A dialog marked as one and left without a parent counts, for openbox and other window managers
// that follow the ICCCM, as belonging to every window of the program, and is kept above all of
// them, the cat lying across the screen included. The file chooser, which the user asked for from
// the panel, is an ordinary window to the window manager, kept above the window it belongs to.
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

std::optional<std::string> GtkShell::choose_file(const FileChoice& choice) {
    auto answer = std::make_shared<Answer>();
    auto chosen = answer->get_future();
    post_to_main([this, choice, answer] { show_chooser(*this, choice, answer); });
    return chosen.get();
}

} // namespace shell::gtk
