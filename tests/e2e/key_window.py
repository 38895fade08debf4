#!/usr/bin/python3
# Another program's window that takes typing, as a browser's address bar or an editor does: one
# text entry, at 200, 150. It prints one JSON line for each thing that happens to it:
# {"ready": true, "id": X window id} once it shows, {"text": TEXT} whenever its text changes.
import json

import gi

gi.require_version('Gtk', '3.0')
gi.require_version('GdkX11', '3.0')
from gi.repository import GdkX11, Gtk  # noqa: E402, F401


def say(message):
    print(json.dumps(message), flush=True)


window = Gtk.Window(title='Typing test window')
window.set_default_size(480, 200)
window.move(200, 150)
entry = Gtk.Entry()
entry.connect('changed', lambda _: say({'text': entry.get_text()}))
window.add(entry)
window.connect('destroy', Gtk.main_quit)
window.connect('map-event', lambda *_: say({'ready': True, 'id': window.get_window().get_xid()}))
window.show_all()
Gtk.main()
