// The tray icon as a StatusNotifierItem of our own at /StatusNotifierItem, registered with the
// desktop's StatusNotifierWatcher whenever one appears. Main thread only.
#pragma once

#include "shell/tray.h"

#include <gio/gio.h>

#include <optional>
#include <string>

namespace shell::dbus {

class StatusNotifierItem {
  public:
    StatusNotifierItem(const TraySpec& request, TrayEventHandler on_event);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Exports the item on `bus` and starts watching for a watcher; the error text on failure.
    std::optional<std::string> publish(GDBusConnection* bus);
    void set_tooltip(const std::string& text);

    // Called by the bus, on the main thread.
    GVariant* property(const char* name) const;
    void call(const char* method, GVariant* parameters);
    void register_with_watcher();

  private:
    std::string id_;
    std::string title_;
    std::string tooltip_;
    bool item_is_menu_;
    TrayEventHandler on_event_;
    GVariant* pixmaps_ = nullptr; // a(iiay), kept referenced
    std::string bus_name_;
    GDBusConnection* bus_ = nullptr;
    guint object_id_ = 0;
    guint name_id_ = 0;
    guint watch_id_ = 0;
};

// The picture as StatusNotifierItem pixmaps: ARGB32 in network byte order.
std::vector<std::uint8_t> argb32_big_endian(const Icon& icon);

} // namespace shell::dbus
