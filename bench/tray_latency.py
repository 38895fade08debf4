#!/usr/bin/python3
"""Asks a StatusNotifierItem for its tooltip again and again, as a desktop's tray host may, and
prints one JSON line per answer: when the question went out (monotonic seconds) and how long the
answer took (ms). The program answers on its main thread, so a long answer is a main thread that
was busy or waiting.

    tray_latency.py SERVICE SECONDS INTERVAL_MS
"""
import json
import sys
import time

from gi.repository import Gio, GLib

service, seconds, interval = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]) / 1000
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
end = time.monotonic() + seconds
while time.monotonic() < end:
    asked = time.monotonic()
    try:
        bus.call_sync(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                      GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "ToolTip")), None,
                      Gio.DBusCallFlags.NONE, 60000, None)
    except GLib.Error:
        pass  # a gone program: its time still counts
    took = time.monotonic() - asked
    print(json.dumps({"t": asked, "ms": took * 1000}), flush=True)
    time.sleep(max(0.0, interval - took))
