#!/usr/bin/python3
"""unnamed-accessible-controls.py <application> <window> [seconds]

Reads a running program's window as a screen reader does, through the
accessibility bus (AT-SPI), and lists the controls shown in it (buttons,
switches, pickers, menu and list entries, tabs, sliders, spin boxes, text
fields) that have no name, one a line: their role and their states. The
parts of a picker that cannot be typed in (its text) belong to the picker.
Waits up to `seconds` (default 60) for the program to show a window of that
title with controls in it. Exits with 0 when every control there has a name,
with 1 when one has none or no such window showed up in time, and with 77
when pyatspi is missing.

The program must expose its accessibility tree (Qt does with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) on a session bus where an accessibility
bus runs (at-spi-bus-launcher).
"""

import sys
import time

try:
    import pyatspi
except ImportError:
    sys.stderr.write("unnamed-accessible-controls: python3-pyatspi is needed (scripts/bootstrap.sh installs it)\n")
    sys.exit(77)

CONTROLS = {"push button", "toggle button", "check box", "radio button", "combo box", "menu item", "list item",
            "page tab", "slider", "spin button", "text", "entry", "password text"}


def shown_controls(node):
    state = node.getState()
    if not state.contains(pyatspi.STATE_SHOWING):
        return
    role = node.getRoleName()
    if role in CONTROLS:
        yield node
    if role == "combo box" and not state.contains(pyatspi.STATE_EDITABLE):
        return
    for i in range(node.childCount):
        yield from shown_controls(node.getChildAtIndex(i))


def window(application, title):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != application:
            continue
        for i in range(app.childCount):
            frame = app.getChildAtIndex(i)
            if frame.name == title:
                return frame
    return None


def main():
    if len(sys.argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 64
    application, title = sys.argv[1], sys.argv[2]
    deadline = time.monotonic() + (float(sys.argv[3]) if len(sys.argv) == 4 else 60)
    while time.monotonic() < deadline:
        try:
            frame = window(application, title)
            controls = list(shown_controls(frame)) if frame is not None else []
            if controls:
                unnamed = [control for control in controls if not control.name.strip()]
                for control in unnamed:
                    states = [pyatspi.stateToString(state) for state in control.getState().getStates()]
                    print("%s: %s" % (control.getRoleName(), ", ".join(states)))
                return 1 if unnamed else 0
        except Exception as error:
            # A busy application may not answer the accessibility bus in
            # time; ask again while the deadline allows.
            sys.stderr.write("unnamed-accessible-controls: %s; trying again\n" % error)
        time.sleep(0.2)
    sys.stderr.write("unnamed-accessible-controls: %s shows no window %r with controls\n" % (application, title))
    return 1


sys.exit(main())
