#!/usr/bin/python3
# A stand-in for a browser whose accessibility the test controls: a window with a title and a row
# of tabs, Ctrl+W closing the current one, and its address bar and selected tab served on the
# accessibility bus by this script itself (not by GTK), so that the test can make the browser
# slow to answer at the very moment it wants. Run it through an interpreter whose file is named
# like a browser ("chromium"), so the guard takes it for one.
#
#   fake_browser.py TITLE ADDRESS TAB...
#
# It prints one JSON line for each thing that happens to it: {"ready", "pid"} once it serves its
# accessibility, {"closed": TAB} for each Ctrl+W, {"asked": "address"} when the address bar is
# read. On its input, "stall N" makes the next read of the address bar answer only N seconds
# later, saying {"stalling": "address"} as that read comes; the window itself goes on answering.
# "stall N ADDRESS TITLE" does the same, and the user moves to the next tab, which shows ADDRESS
# and TITLE, the moment that read comes: the answer, when it goes, is the address shown then.
import json
import os
import sys

import gi

gi.require_version('Gtk', '3.0')
from gi.repository import Gio, GLib, Gtk  # noqa: E402

ROLE_APPLICATION, ROLE_FRAME, ROLE_ENTRY, ROLE_PAGE_TAB = 75, 23, 79, 37
STATE_ACTIVE, STATE_SELECTED = 1, 23
ROOT = '/org/a11y/atspi/accessible/root'

INTERFACES = Gio.DBusNodeInfo.new_for_xml("""<node>
  <interface name="org.a11y.atspi.Accessible">
    <method name="GetChildren"><arg type="a(so)" direction="out"/></method>
    <method name="GetRole"><arg type="u" direction="out"/></method>
    <method name="GetState"><arg type="au" direction="out"/></method>
    <property name="Name" type="s" access="read"/>
  </interface>
  <interface name="org.a11y.atspi.Collection">
    <method name="GetMatches">
      <arg type="(aiia{ss}iaiiasib)" direction="in"/><arg type="u" direction="in"/>
      <arg type="i" direction="in"/><arg type="b" direction="in"/>
      <arg type="a(so)" direction="out"/>
    </method>
  </interface>
  <interface name="org.a11y.atspi.Text">
    <method name="GetText">
      <arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="s" direction="out"/>
    </method>
  </interface>
  <interface name="org.a11y.atspi.Component">
    <method name="GetExtents">
      <arg type="u" direction="in"/><arg type="(iiii)" direction="out"/>
    </method>
  </interface>
</node>""")

title, address, tabs = sys.argv[1], sys.argv[2], list(sys.argv[3:])
shown = {'title': title, 'address': address}
stall_next = [0]
switch_on_stall = [None]


def say(message):
    print(json.dumps(message), flush=True)


window = Gtk.Window(title=title)
window.set_default_size(640, 400)
window.move(300, 150)
notebook = Gtk.Notebook()
for tab in tabs:
    notebook.append_page(Gtk.Label(label=tab + ' page'), Gtk.Label(label=tab))
window.add(notebook)


def switch_tab(new_address, new_title):
    notebook.next_page()
    shown['address'], shown['title'] = new_address, new_title
    window.set_title(new_title)
    page = notebook.get_nth_page(notebook.get_current_page())
    say({'switched': notebook.get_tab_label_text(page)})


def close_tab(*_):
    page = notebook.get_current_page()
    if page >= 0:
        say({'closed': notebook.get_tab_label_text(notebook.get_nth_page(page))})
        notebook.remove_page(page)
    return True


keys = Gtk.AccelGroup()
key, modifiers = Gtk.accelerator_parse('<Control>w')
keys.connect(key, modifiers, 0, close_tab)
window.add_accel_group(keys)


def selected_tab_rect():
    page = notebook.get_current_page()
    label = notebook.get_tab_label(notebook.get_nth_page(page)) if page >= 0 else None
    if not label or not window.get_window():
        return (0, 0, 0, 0)
    x, y = label.translate_coordinates(window, 0, 0)
    _, origin_x, origin_y = window.get_window().get_origin()
    allocation = label.get_allocation()
    return (origin_x + x, origin_y + y, allocation.width, allocation.height)


# The tree: the application, its one frame, and in the frame the address bar and the selected tab.
NODES = {
    ROOT: {'role': ROLE_APPLICATION, 'children': ['/frame'], 'states': []},
    '/frame': {'role': ROLE_FRAME, 'children': ['/entry', '/tab'], 'states': [STATE_ACTIVE]},
    '/entry': {'role': ROLE_ENTRY, 'children': [], 'states': []},
    '/tab': {'role': ROLE_PAGE_TAB, 'children': [], 'states': [STATE_SELECTED]},
}


def state_words(states):
    words = [0, 0]
    for state in states:
        words[state // 32] |= 1 << (state % 32)
    return words


def wanted_roles(rule):
    roles = rule[4]
    return {word * 32 + bit for word, bits in enumerate(roles) for bit in range(32)
            if bits & (1 << bit)}


def on_call(connection, sender, path, interface, method, params, invocation):
    node = NODES.get(path)
    name = connection.get_unique_name()
    if node is None:
        invocation.return_dbus_error('org.freedesktop.DBus.Error.UnknownObject', path)
    elif method == 'GetChildren':
        invocation.return_value(GLib.Variant('(a(so))', ([(name, c) for c in node['children']],)))
    elif method == 'GetRole':
        invocation.return_value(GLib.Variant('(u)', (node['role'],)))
    elif method == 'GetState':
        invocation.return_value(GLib.Variant('(au)', (state_words(node['states']),)))
    elif method == 'GetMatches':
        roles = wanted_roles(params.unpack()[0])
        found = [(name, c) for c in node['children'] if NODES[c]['role'] in roles][:1]
        invocation.return_value(GLib.Variant('(a(so))', (found,)))
    elif method == 'GetText':
        say({'asked': 'address'})

        def answer():
            invocation.return_value(GLib.Variant('(s)', (shown['address'],)))

        if stall_next[0]:
            say({'stalling': 'address'})
            seconds, stall_next[0] = stall_next[0], 0
            if switch_on_stall[0]:
                switch_tab(*switch_on_stall[0])
                switch_on_stall[0] = None
            GLib.timeout_add(int(seconds * 1000), answer)
        else:
            answer()
    elif method == 'GetExtents':
        invocation.return_value(GLib.Variant('((iiii))', (selected_tab_rect(),)))
    else:
        invocation.return_dbus_error('org.freedesktop.DBus.Error.UnknownMethod', method)


def on_property(connection, sender, path, interface, prop):
    return GLib.Variant('s', shown['title'] if path == '/frame' else '')


def serve_accessibility():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    (bus_address,) = session.call_sync('org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus',
                                       'GetAddress', None, GLib.VariantType('(s)'),
                                       Gio.DBusCallFlags.NONE, 10000, None).unpack()
    bus = Gio.DBusConnection.new_for_address_sync(
        bus_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    for path in NODES:
        for interface in INTERFACES.interfaces:
            bus.register_object(path, interface, on_call, on_property, None)
    # The registry lists the application from now on, as it lists every toolkit's.
    bus.call_sync('org.a11y.atspi.Registry', ROOT, 'org.a11y.atspi.Socket', 'Embed',
                  GLib.Variant('((so))', ((bus.get_unique_name(), ROOT),)), None,
                  Gio.DBusCallFlags.NONE, 10000, None)
    return bus


def on_input(source, _condition):
    line = source.readline()
    if not line:
        Gtk.main_quit()
        return False
    words = line.split()
    if words and words[0] == 'stall':
        stall_next[0] = float(words[1])
        if len(words) > 3:
            switch_on_stall[0] = (words[2], ' '.join(words[3:]))
    return True


connection = serve_accessibility()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
window.connect('destroy', Gtk.main_quit)
window.show_all()
say({'ready': True, 'pid': os.getpid()})
Gtk.main()
