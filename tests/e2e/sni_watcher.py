#!/usr/bin/python3
"""A desktop's tray host in miniature, for the end-to-end tests.

Owns org.kde.StatusNotifierWatcher on the session bus and reports every item that registers.
It also reads and clicks the registered item for the test: one JSON request a line on standard
input, one JSON line a reply (or an event) on standard output. With "--later" it takes the
watcher's name only when asked, as a tray host that starts after the program.
"""
import json
import os
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"

WATCHER_XML = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
items = []


def emit(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


def on_watcher_call(connection, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = params.unpack()
        # A path alone means the sender's own connection, as desktops read it.
        name = sender if service.startswith("/") else service
        items.append(name)
        connection.emit_signal(None, path, WATCHER, "StatusNotifierItemRegistered",
                               GLib.Variant("(s)", (name,)))
        emit({"event": "registered", "service": service, "sender": sender})
    invocation.return_value(None)


def on_watcher_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def call(service, path, interface, method, params, reply_type=None):
    return bus.call_sync(service, path, interface, method, params,
                         GLib.VariantType(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def layout_entry(node):
    ident, props, children = node
    entry = {"id": ident}
    entry.update({k: v for k, v in props.items()})
    if children:
        entry["children"] = [layout_entry(child) for child in children]
    return entry


def handle(request):
    op = request["op"]
    service = request.get("service")
    if op == "own":
        own_watcher_name()
        return True
    if op == "names":
        (names,) = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                        "ListNames", None, "(as)").unpack()
        return names
    if op == "get":
        (value,) = call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", (ITEM, request["prop"])), "(v)").unpack()
        if request["prop"].endswith("Pixmap"):  # the sizes, not every byte
            return [[w, h, len(data)] for w, h, data in value]
        return value
    if op == "layout":
        _, root = call(service, "/MenuBar", MENU, "GetLayout",
                       GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()
        return layout_entry(root).get("children", [])
    if op == "click":
        call(service, "/MenuBar", MENU, "Event",
             GLib.Variant("(isvu)", (request["item"], "clicked", GLib.Variant("i", 0), 0)))
        return True
    if op in ("Activate", "SecondaryActivate", "ContextMenu"):
        call(service, "/StatusNotifierItem", ITEM, op, GLib.Variant("(ii)", (0, 0)))
        return True
    raise ValueError("unknown op " + op)


def answer(request):
    try:
        emit({"id": request["id"], "value": handle(request)})
    except Exception as error:  # the test sees the error text
        emit({"id": request["id"], "error": str(error)})


unread = [b""]


def on_input(channel, condition):
    # Every request that has come, however many came at once: the watch wakes only for new input,
    # so a request left in a buffer would wait for the next one.
    chunk = os.read(sys.stdin.fileno(), 65536)
    if not chunk:
        loop.quit()
        return False
    *lines, unread[0] = (unread[0] + chunk).split(b"\n")
    for line in lines:
        if line.strip():
            answer(json.loads(line))
    return True


node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
bus.register_object("/StatusNotifierWatcher", node.interfaces[0], on_watcher_call,
                    on_watcher_property, None)


def own_watcher_name():
    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: emit({"event": "ready"}), None)


# "--later": the desktop has no tray host until the test sends {"op": "own"}.
if "--later" not in sys.argv:
    own_watcher_name()
loop = GLib.MainLoop()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_input)
loop.run()
