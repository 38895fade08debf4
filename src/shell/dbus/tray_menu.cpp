#include "shell/dbus/tray_menu.h"

namespace shell::dbus {

TrayMenu::TrayMenu(const std::vector<TrayMenuEntry>& entries, TrayItemHandler on_item)
    : on_item_(std::move(on_item)), server_(dbusmenu_server_new(menu_path)),
      root_(dbusmenu_menuitem_new()) {
    for (const TrayMenuEntry& entry : entries) {
        DbusmenuMenuitem* item = dbusmenu_menuitem_new();
        if (entry.separator) {
            dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE,
                                           DBUSMENU_CLIENT_TYPES_SEPARATOR);
        } else {
            dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.label.c_str());
            items_[entry.id] = item;
            ids_[item] = entry.id;
            g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                             G_CALLBACK(on_activated), this);
        }
        dbusmenu_menuitem_child_append(root_, item);
        g_object_unref(item); // the root holds it
    }
    dbusmenu_server_set_root(server_, root_);
}

TrayMenu::~TrayMenu() {
    g_object_unref(server_);
    g_object_unref(root_);
}

bool TrayMenu::set_label(const std::string& item_id, const std::string& text) {
    auto it = items_.find(item_id);
    if (it == items_.end()) return false;
    dbusmenu_menuitem_property_set(it->second, DBUSMENU_MENUITEM_PROP_LABEL, text.c_str());
    return true;
}

void TrayMenu::on_activated(DbusmenuMenuitem* item, guint, gpointer self) {
    auto* menu = static_cast<TrayMenu*>(self);
    auto it = menu->ids_.find(item);
    if (it != menu->ids_.end() && menu->on_item_) menu->on_item_(it->second);
}

} // namespace shell::dbus
