// The tray on the session bus: a StatusNotifierItem with its dbusmenu, built and changed on the
// main thread whatever thread asks.
#include "shell/dbus/status_notifier.h"
#include "shell/dbus/tray_menu.h"
#include "shell/gtk/main_loop.h"

namespace shell {
namespace dbus {
namespace {

using gtk::post_to_main;
using gtk::wait_on_main;

class DbusTray final : public Tray {
  public:
    std::optional<std::string> create(const TraySpec& request, TrayItemHandler on_item,
                                      TrayEventHandler on_event) override {
        return wait_on_main([&]() -> std::optional<std::string> {
            if (item_) return "the tray icon exists already";
            GError* error = nullptr;
            GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
            if (!bus) {
                std::string reason = std::string("no session bus for the tray icon: ") +
                                     (error ? error->message : "unknown error");
                g_clear_error(&error);
                return reason;
            }
            // The menu first: it goes onto the bus when its own request for the bus is answered,
            // and the item, once a watcher is seen, tells the desktop where the menu is. Asked
            // first, the menu's answer comes first, so no desktop is sent to a menu not there yet.
            auto menu = std::make_unique<TrayMenu>(request.menu, std::move(on_item));
            auto item = std::make_unique<StatusNotifierItem>(request, std::move(on_event));
            auto published = item->publish(bus);
            if (!published) {
                menu_ = std::move(menu);
                item_ = std::move(item);
                icon_id_ = request.id;
            }
            g_object_unref(bus);
            return published;
        });
    }

    void set_tooltip(const std::string& icon_id, const std::string& text) override {
        post_to_main([this, icon_id, text] {
            if (item_ && icon_id == icon_id_) item_->set_tooltip(text);
        });
    }

    void set_item_label(const std::string& item_id, const std::string& text) override {
        post_to_main([this, item_id, text] {
            if (menu_) menu_->set_label(item_id, text);
        });
    }

  private:
    // Main thread only; they live until the process ends.
    std::string icon_id_;
    std::unique_ptr<StatusNotifierItem> item_;
    std::unique_ptr<TrayMenu> menu_;
};

} // namespace
} // namespace dbus

std::unique_ptr<Tray> make_tray() {
    return std::make_unique<dbus::DbusTray>();
}

} // namespace shell
