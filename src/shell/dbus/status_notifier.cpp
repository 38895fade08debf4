#include "shell/dbus/status_notifier.h"

#include "shell/dbus/tray_menu.h"

#include <unistd.h>

namespace shell::dbus {
namespace {

constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";

constexpr const char* item_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GVariant* no_pixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

void on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    static_cast<StatusNotifierItem*>(self)->call(method, parameters);
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*, const char* name,
                          GError** error, gpointer self) {
    GVariant* value = static_cast<StatusNotifierItem*>(self)->property(name);
    if (!value)
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return value;
}

void on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer self) {
    static_cast<StatusNotifierItem*>(self)->register_with_watcher();
}

} // namespace

std::vector<std::uint8_t> argb32_big_endian(const Icon& icon) {
    std::vector<std::uint8_t> out;
    out.reserve(icon.rgba.size());
    for (std::size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
        out.push_back(icon.rgba[i + 3]);
        out.push_back(icon.rgba[i]);
        out.push_back(icon.rgba[i + 1]);
        out.push_back(icon.rgba[i + 2]);
    }
    return out;
}

StatusNotifierItem::StatusNotifierItem(const TraySpec& request, TrayEventHandler on_event)
    : id_(request.id), title_(request.title), tooltip_(request.tooltip),
      item_is_menu_(request.menu_on_left_click), on_event_(std::move(on_event)) {
    std::vector<std::uint8_t> argb = argb32_big_endian(request.icon);
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    GVariant* pixmap = g_variant_new("(ii@ay)", request.icon.width, request.icon.height, bytes);
    pixmaps_ = g_variant_ref_sink(g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &pixmap, 1));
    // The name desktops expect of an item: one per process.
    bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
}

StatusNotifierItem::~StatusNotifierItem() {
    if (watch_id_) g_bus_unwatch_name(watch_id_);
    if (name_id_) g_bus_unown_name(name_id_);
    if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
    if (bus_) g_object_unref(bus_);
    g_variant_unref(pixmaps_);
}

std::optional<std::string> StatusNotifierItem::publish(GDBusConnection* bus) {
    GError* error = nullptr;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(item_xml, &error);
    if (!node) {
        std::string reason = error->message;
        g_error_free(error);
        return reason;
    }
    static const GDBusInterfaceVTable vtable = {on_method_call, on_get_property, nullptr, {}};
    object_id_ = g_dbus_connection_register_object(bus, item_path, node->interfaces[0], &vtable,
                                                   this, nullptr, &error);
    g_dbus_node_info_unref(node);
    if (!object_id_) {
        std::string reason = std::string("the tray icon cannot be exported: ") + error->message;
        g_error_free(error);
        return reason;
    }
    bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
    name_id_ = g_bus_own_name_on_connection(bus, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                            nullptr, nullptr, nullptr, nullptr);
    // A desktop without a tray host yet is fine: the item registers when a watcher appears.
    watch_id_ = g_bus_watch_name_on_connection(bus, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                               on_watcher_appeared, nullptr, this, nullptr);
    return std::nullopt;
}

void StatusNotifierItem::register_with_watcher() {
    g_dbus_connection_call(bus_, watcher_name, "/StatusNotifierWatcher", watcher_name,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void StatusNotifierItem::set_tooltip(const std::string& text) {
    tooltip_ = text;
    if (bus_)
        g_dbus_connection_emit_signal(bus_, nullptr, item_path, item_interface, "NewToolTip",
                                      nullptr, nullptr);
}

GVariant* StatusNotifierItem::property(const char* name) const {
    std::string_view n = name;
    if (n == "Category") return g_variant_new_string("ApplicationStatus");
    if (n == "Id") return g_variant_new_string(id_.c_str());
    if (n == "Title") return g_variant_new_string(title_.c_str());
    if (n == "Status") return g_variant_new_string("Active");
    if (n == "WindowId") return g_variant_new_int32(0);
    if (n == "IconPixmap") return g_variant_ref(pixmaps_);
    if (n == "IconThemePath" || n == "IconName" || n == "OverlayIconName" ||
        n == "AttentionIconName" || n == "AttentionMovieName")
        return g_variant_new_string("");
    if (n == "OverlayIconPixmap" || n == "AttentionIconPixmap") return no_pixmaps();
    if (n == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), tooltip_.c_str(), "");
    if (n == "ItemIsMenu") return g_variant_new_boolean(item_is_menu_);
    if (n == "Menu") return g_variant_new_object_path(menu_path);
    return nullptr;
}

void StatusNotifierItem::call(const char* method, GVariant*) {
    std::string_view m = method;
    // A desktop's tray host sends the click it saw, once released.
    TrayEvent event;
    if (m == "Activate")
        event.button = MouseButton::Left;
    else if (m == "SecondaryActivate")
        event.button = MouseButton::Middle;
    else if (m == "ContextMenu")
        event.button = MouseButton::Right;
    else
        return; // Scroll means nothing here
    if (on_event_) on_event_(event);
}

} // namespace shell::dbus
