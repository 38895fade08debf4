#include "guard/sites_editor.h"

#include "core/windows.h"
#include "guard/sites.h"

void open_sites(App& app) {
    if (app.shell.window_exists(sites_label)) {
        (void)app.shell.focus_window(sites_label); // it is there either way
        return;
    }
    // Nothing to tell when it cannot be built: the menu entry stays there to try again.
    (void)build_window(app, framed_window(sites_label, "sites.html", 440, 420));
}

std::string sites_command(App& app, const std::string& cmd, const std::string& arg) {
    if (cmd == "sites") {
        nlohmann::json lists = {{"defaults", default_sites_json()},
                                {"sites", site_list(*app.shared)}};
        return lists.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (cmd == "sites-save") {
        // Text that is not a list of texts would erase the user's list: the stored one stays.
        if (auto list = parse_site_list(arg)) save_sites(*app.shared, clean_site_list(*list));
        close_window(app, sites_label);
        return "";
    }
    if (cmd == "close") close_window(app, sites_label);
    return "";
}
