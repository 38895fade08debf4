// The tray's menu, exported on the session bus in the dbusmenu layout at /MenuBar.
// Main thread only.
#pragma once

#include "shell/tray.h"

#include <libdbusmenu-glib/dbusmenu-glib.h>

#include <map>
#include <string>
#include <vector>

namespace shell::dbus {

inline constexpr const char* menu_path = "/MenuBar";

class TrayMenu {
  public:
    TrayMenu(const std::vector<TrayMenuEntry>& entries, TrayItemHandler on_item);
    ~TrayMenu();
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    // False when no item has that id.
    bool set_label(const std::string& item_id, const std::string& text);

  private:
    static void on_activated(DbusmenuMenuitem* item, guint timestamp, gpointer self);

    TrayItemHandler on_item_;
    DbusmenuServer* server_ = nullptr;
    DbusmenuMenuitem* root_ = nullptr;
    std::map<std::string, DbusmenuMenuitem*> items_;
    std::map<DbusmenuMenuitem*, std::string> ids_;
};

} // namespace shell::dbus
