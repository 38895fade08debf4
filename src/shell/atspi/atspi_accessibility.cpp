#include "shell/atspi/atspi_accessibility.h"

#include "shell/atspi/atspi_queue.h"

#include <atspi/atspi-constants.h>
#include <gio/gio.h>

#include <vector>

namespace shell::atspi {

namespace {

constexpr const char* accessible_interface = "org.a11y.atspi.Accessible";
constexpr const char* registry_name = "org.a11y.atspi.Registry";
constexpr const char* root_path = "/org/a11y/atspi/accessible/root";

// An accessible object: the bus name of its program and its object path.
struct Element {
    std::string bus_name;
    std::string path;
};

// One method call that gives up when the query's time is up. The reply, or null.
GVariant* call(GDBusConnection* bus, Deadline deadline, const std::string& destination,
               const std::string& path, const char* interface, const char* method,
               GVariant* parameters, const char* reply_type) {
    int left = deadline.milliseconds_left();
    if (left <= 0) {
        if (parameters) g_variant_unref(g_variant_ref_sink(parameters));
        return nullptr;
    }
    return g_dbus_connection_call_sync(bus, destination.c_str(), path.c_str(), interface, method,
                                       parameters, G_VARIANT_TYPE(reply_type),
                                       G_DBUS_CALL_FLAGS_NO_AUTO_START, left, nullptr, nullptr);
}

std::vector<Element> elements_of(GVariant* reply) {
    std::vector<Element> found;
    if (!reply) return found;
    GVariantIter* iter = nullptr;
    g_variant_get(reply, "(a(so))", &iter);
    const char* name = nullptr;
    const char* path = nullptr;
    while (g_variant_iter_next(iter, "(&s&o)", &name, &path))
        found.push_back({name, path});
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return found;
}

std::vector<Element> children(GDBusConnection* bus, Deadline deadline, const Element& element) {
    return elements_of(call(bus, deadline, element.bus_name, element.path, accessible_interface,
                            "GetChildren", nullptr, "(a(so))"));
}

std::optional<std::uint32_t> role(GDBusConnection* bus, Deadline deadline, const Element& element) {
    GVariant* reply = call(bus, deadline, element.bus_name, element.path, accessible_interface,
                           "GetRole", nullptr, "(u)");
    if (!reply) return std::nullopt;
    std::uint32_t value = 0;
    g_variant_get(reply, "(u)", &value);
    g_variant_unref(reply);
    return value;
}

// Whether the element's state set holds `state`.
bool has_state(GDBusConnection* bus, Deadline deadline, const Element& element,
               AtspiStateType state) {
    GVariant* reply = call(bus, deadline, element.bus_name, element.path, accessible_interface,
                           "GetState", nullptr, "(au)");
    if (!reply) return false;
    GVariant* words = g_variant_get_child_value(reply, 0);
    gsize count = 0;
    const auto* bits = static_cast<const std::uint32_t*>(
        g_variant_get_fixed_array(words, &count, sizeof(std::uint32_t)));
    const unsigned word = static_cast<unsigned>(state) / 32,
                   bit = static_cast<unsigned>(state) % 32;
    bool set = word < count && (bits[word] >> bit) & 1u;
    g_variant_unref(words);
    g_variant_unref(reply);
    return set;
}

std::optional<std::string> name(GDBusConnection* bus, Deadline deadline, const Element& element) {
    GVariant* reply =
        call(bus, deadline, element.bus_name, element.path, "org.freedesktop.DBus.Properties",
             "Get", g_variant_new("(ss)", accessible_interface, "Name"), "(v)");
    if (!reply) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::optional<std::string> text;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    g_variant_unref(reply);
    return text;
}

// The accessible application that the process `pid` registered, by the owner of its bus name.
std::optional<Element> application_of(GDBusConnection* bus, Deadline deadline, std::uint32_t pid) {
    for (const Element& app : children(bus, deadline, {registry_name, root_path})) {
        GVariant* reply = call(bus, deadline, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                               g_variant_new("(s)", app.bus_name.c_str()), "(u)");
        if (!reply) continue;
        std::uint32_t owner = 0;
        g_variant_get(reply, "(u)", &owner);
        g_variant_unref(reply);
        if (owner == pid) return app;
    }
    return std::nullopt;
}

// The window's frame among the application's top levels: the active one, or else the one that
// bears the window's title (the toolkit may not have marked it active yet).
std::optional<Element> frame_of(GDBusConnection* bus, Deadline deadline,
                                const ForegroundWindow& window) {
    auto app = application_of(bus, deadline, window.pid);
    if (!app) return std::nullopt;
    std::vector<Element> frames;
    for (const Element& top : children(bus, deadline, *app))
        if (role(bus, deadline, top) == ATSPI_ROLE_FRAME) frames.push_back(top);
    for (const Element& frame : frames)
        if (has_state(bus, deadline, frame, ATSPI_STATE_ACTIVE)) return frame;
    for (const Element& frame : frames)
        if (name(bus, deadline, frame) == window.title) return frame;
    return std::nullopt;
}

// Bits for an AT-SPI match rule: the values' bits in an array of 32-bit words.
GVariant* bit_set(std::initializer_list<unsigned> values, std::size_t words) {
    std::vector<std::int32_t> bits(words, 0);
    for (unsigned value : values)
        bits[value / 32] |= static_cast<std::int32_t>(1u << (value % 32));
    return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, bits.data(), bits.size(),
                                     sizeof(std::int32_t));
}

// The first descendant of `root` (in tree order) with one of the roles and all the states, found
// by the program itself in one call.
std::optional<Element> first_descendant(GDBusConnection* bus, Deadline deadline,
                                        const Element& root,
                                        std::initializer_list<unsigned> wanted_roles,
                                        std::initializer_list<unsigned> wanted_states) {
    GVariantBuilder attributes;
    g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
    GVariantBuilder interfaces;
    g_variant_builder_init(&interfaces, G_VARIANT_TYPE("as"));
    GVariant* rule = g_variant_new("(@aii@a{ss}i@aii@asib)", bit_set(wanted_states, 2),
                                   ATSPI_Collection_MATCH_ALL, g_variant_builder_end(&attributes),
                                   ATSPI_Collection_MATCH_ALL, bit_set(wanted_roles, 4),
                                   ATSPI_Collection_MATCH_ANY, g_variant_builder_end(&interfaces),
                                   ATSPI_Collection_MATCH_ALL, FALSE);
    auto found = elements_of(
        call(bus, deadline, root.bus_name, root.path, "org.a11y.atspi.Collection", "GetMatches",
             g_variant_new("(@(aiia{ss}iaiiasib)uib)", rule,
                           static_cast<guint32>(ATSPI_Collection_SORT_ORDER_CANONICAL), 1, TRUE),
             "(a(so))"));
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::optional<std::string> text_of(GDBusConnection* bus, Deadline deadline,
                                   const Element& element) {
    GVariant* reply = call(bus, deadline, element.bus_name, element.path, "org.a11y.atspi.Text",
                           "GetText", g_variant_new("(ii)", 0, -1), "(s)");
    if (!reply) return std::nullopt;
    const char* text = nullptr;
    g_variant_get(reply, "(&s)", &text);
    std::string value = text;
    g_variant_unref(reply);
    return value;
}

std::optional<Rect> extents_of(GDBusConnection* bus, Deadline deadline, const Element& element) {
    GVariant* reply = call(
        bus, deadline, element.bus_name, element.path, "org.a11y.atspi.Component", "GetExtents",
        g_variant_new("(u)", static_cast<guint32>(ATSPI_COORD_TYPE_SCREEN)), "((iiii))");
    if (!reply) return std::nullopt;
    Rect rect;
    g_variant_get(reply, "((iiii))", &rect.x, &rect.y, &rect.width, &rect.height);
    g_variant_unref(reply);
    return rect;
}

class AtspiAccessibility final : public Accessibility {
  public:
    std::optional<std::string> address_bar(const ForegroundWindow& window,
                                           std::chrono::milliseconds bound) override {
        return queue_.ask<std::string>(
            bound, [window](GDBusConnection* bus, Deadline deadline) -> std::optional<std::string> {
                auto frame = frame_of(bus, deadline, window);
                if (!frame) return std::nullopt;
                // Chromium's address bar is an entry; Firefox's is an editable combo box, and
                // comes before the page, whose own text fields are entries too.
                auto entry = first_descendant(bus, deadline, *frame,
                                              {ATSPI_ROLE_ENTRY, ATSPI_ROLE_COMBO_BOX}, {});
                if (!entry) return std::nullopt;
                return text_of(bus, deadline, *entry);
            });
    }

    std::optional<Rect> selected_tab(const ForegroundWindow& window,
                                     std::chrono::milliseconds bound) override {
        return queue_.ask<Rect>(
            bound, [window](GDBusConnection* bus, Deadline deadline) -> std::optional<Rect> {
                auto frame = frame_of(bus, deadline, window);
                if (!frame) return std::nullopt;
                auto tab = first_descendant(bus, deadline, *frame, {ATSPI_ROLE_PAGE_TAB},
                                            {ATSPI_STATE_SELECTED});
                if (!tab) return std::nullopt;
                return extents_of(bus, deadline, *tab);
            });
    }

  private:
    Queue queue_;
};

} // namespace

std::unique_ptr<Accessibility> make_accessibility() {
    return std::make_unique<AtspiAccessibility>();
}

} // namespace shell::atspi
