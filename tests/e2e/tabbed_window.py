#!/usr/bin/python3
# A stand-in for a browser window, for the desktop test: a title, an address entry, a row of
# tabs, a button, and Ctrl+W closing the current tab. GTK exposes all of it through AT-SPI when
# the accessibility bus runs. It prints one JSON line for each thing that happens to it, and
# answers "where" on its input with the screen rectangles of the current tab and the button;
# "hang" stops it answering anything, accessibility included, for 6 s.
import json
import os
import sys
import time

import gi

gi.require_version('Atk', '1.0')
gi.require_version('Gtk', '3.0')
from gi.repository import Atk, GLib, Gtk  # noqa: E402

ADDRESS = 'https://www.example.org/watch?v=1'


def say(message):
    print(json.dumps(message), flush=True)


window = Gtk.Window(title='Tabbed test window')
window.set_default_size(640, 400)
window.move(100, 100)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
window.add(box)

entry = Gtk.Entry()
entry.set_text(ADDRESS)
# GTK names an entry "text"; browsers' address bars are entries, as the search expects.
entry.get_accessible().set_role(Atk.Role.ENTRY)
box.pack_start(entry, False, False, 0)

notebook = Gtk.Notebook()
for name in ('First tab', 'Second tab', 'Third tab'):
    notebook.append_page(Gtk.Label(label=name + ' page'), Gtk.Label(label=name))
box.pack_start(notebook, True, True, 0)

button = Gtk.Button(label='Press me')
button.connect('clicked', lambda _: say({'clicked': True}))
box.pack_start(button, False, False, 0)


def close_tab(*_):
    page = notebook.get_current_page()
    label = notebook.get_tab_label_text(notebook.get_nth_page(page))
    notebook.remove_page(page)
    say({'closed': label})
    return True


keys = Gtk.AccelGroup()
key, modifiers = Gtk.accelerator_parse('<Control>w')
keys.connect(key, modifiers, 0, close_tab)
window.add_accel_group(keys)


def screen_rect(widget):
    x, y = widget.translate_coordinates(window, 0, 0)
    _, origin_x, origin_y = window.get_window().get_origin()
    allocation = widget.get_allocation()
    return {'x': origin_x + x, 'y': origin_y + y, 'width': allocation.width,
            'height': allocation.height}


def on_input(source, _condition):
    line = source.readline()
    if not line:
        Gtk.main_quit()
        return False
    if line.strip() == 'where':
        tab = notebook.get_tab_label(notebook.get_nth_page(notebook.get_current_page()))
        say({'tab': screen_rect(tab), 'label': tab.get_text(), 'button': screen_rect(button)})
    elif line.strip() == 'hang':
        say({'hanging': True})
        time.sleep(6)
        say({'hung': True})
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
window.connect('destroy', Gtk.main_quit)
window.show_all()
notebook.set_current_page(1)  # only a shown page can be selected
say({'ready': True, 'pid': os.getpid()})
Gtk.main()
