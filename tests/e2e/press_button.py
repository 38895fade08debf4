#!/usr/bin/python3
# Presses a control of Quillory as a screen reader would: finds, in the accessible tree of the
# program with the given process id, the control (button, switch, tab...) with the given name and
# does its default action. Prints one JSON line; exits 1 when no such control appears in time.
#
#   press_button.py --pid 1234 "Show cat on desktop"
#   press_button.py --pid 1234 --role switch --timeout 10 "Start with your computer"
#   press_button.py --pid 1234 --list          (every named control, to see what is there)
#
# The web content of a window is reached through the window's accessible tree: WebKitGTK embeds
# its web process's tree there, so the search does not need that process's id.
import argparse
import json
import sys
import time

import gi

gi.require_version('Atspi', '2.0')
from gi.repository import Atspi  # noqa: E402

ACTIONABLE = {
    'push button', 'toggle button', 'switch', 'page tab', 'check box', 'radio button', 'link',
    'menu item'
}
MAX_NODES = 20000


def applications(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                yield app
        except Exception:
            continue


def walk(root):
    stack = [root]
    seen = 0
    while stack and seen < MAX_NODES:
        node = stack.pop()
        if node is None:
            continue
        seen += 1
        yield node
        try:
            count = node.get_child_count()
        except Exception:
            continue
        for i in reversed(range(count)):
            try:
                stack.append(node.get_child_at_index(i))
            except Exception:
                continue


def describe(node):
    try:
        return {'name': node.get_name(), 'role': node.get_role_name()}
    except Exception:
        return None


def controls(pid, role=None):
    for app in applications(pid):
        for node in walk(app):
            info = describe(node)
            if not info or not info['name']:
                continue
            if role is not None and info['role'] != role:
                continue
            if role is None and info['role'] not in ACTIONABLE:
                continue
            yield node, info


def press(node):
    try:
        return node.get_n_actions() > 0 and node.do_action(0)
    except Exception:
        return False  # the control went away meanwhile: looked up again


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--pid', type=int, required=True)
    parser.add_argument('--role', help='only controls of this role (as AT-SPI names it)')
    parser.add_argument('--timeout', type=float, default=15.0)
    parser.add_argument('--list', action='store_true')
    parser.add_argument('name', nargs='?')
    args = parser.parse_args()
    Atspi.init()
    if args.list:
        print(json.dumps([info for _, info in controls(args.pid, args.role)]))
        return 0
    if not args.name:
        parser.error('a name is needed')
    deadline = time.monotonic() + args.timeout
    while True:
        for node, info in controls(args.pid, args.role):
            if info['name'] == args.name:
                if press(node):
                    print(json.dumps({'pressed': args.name, 'role': info['role']}))
                    return 0
        if time.monotonic() >= deadline:
            print(json.dumps({'error': 'not found', 'name': args.name}))
            return 1
        time.sleep(0.3)


if __name__ == '__main__':
    sys.exit(main())
