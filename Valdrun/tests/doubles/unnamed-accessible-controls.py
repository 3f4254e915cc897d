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

# The shared module is read from the source tree: no bytecode is left there.
sys.dont_write_bytecode = True
import accessibility_bus  # noqa: E402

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


# The controls without a name shown in the window, "<role>: <states>" each,
# once it shows any controls; None before.
def unnamed_controls(application, title):
    frame = window(application, title)
    controls = list(shown_controls(frame)) if frame is not None else []
    if not controls:
        return None
    return ["%s: %s" % (control.getRoleName(),
                        ", ".join(pyatspi.stateToString(state) for state in control.getState().getStates()))
            for control in controls if not control.name.strip()]


def main():
    application, title, deadline = accessibility_bus.arguments(__doc__)
    unnamed = accessibility_bus.ask_until(deadline, "unnamed-accessible-controls",
                                          lambda: unnamed_controls(application, title))
    if unnamed is None:
        sys.stderr.write("unnamed-accessible-controls: %s shows no window %r with controls\n" % (application, title))
        return 1
    for control in unnamed:
        print(control)
    return 1 if unnamed else 0


sys.exit(main())
