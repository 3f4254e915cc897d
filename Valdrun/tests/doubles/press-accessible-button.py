#!/usr/bin/python3
"""press-accessible-button.py <application> <button> [seconds]

Presses a push button of a running program as a keyboard user with a screen
reader does: finds the button by its accessible name through the
accessibility bus (AT-SPI), moves the focus to it there, waits until it is
in view (a button scrolled out of view comes into it with the focus), and
presses Space in its window (xdotool, through the X server). Waits up to
`seconds` (default 60) for the program to show an enabled button of that
name. Exits
with 0 once it is pressed, with 1 when no such button showed up in time, and
with 77 when a tool is missing.

The program must expose its accessibility tree (Qt does with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) on a session bus where an accessibility
bus runs (at-spi-bus-launcher), and show its windows on the X display of
$DISPLAY.
"""

import shutil
import subprocess
import sys
import time

# The shared module is read from the source tree: no bytecode is left there.
sys.dont_write_bytecode = True
import accessibility_bus  # noqa: E402

try:
    import pyatspi
except ImportError:
    sys.stderr.write("press-accessible-button: python3-pyatspi is needed (scripts/bootstrap.sh installs it)\n")
    sys.exit(77)
if not shutil.which("xdotool"):
    sys.stderr.write("press-accessible-button: xdotool is needed (scripts/bootstrap.sh installs it)\n")
    sys.exit(77)


def buttons(node, name=None):
    try:
        if node.getRoleName() == "push button" and (name is None or node.name == name):
            yield node
        for i in range(node.childCount):
            yield from buttons(node.getChildAtIndex(i), name)
    except Exception:
        # A node that went away while it was read.
        return


def has(node, state):
    return node.getState().contains(state)


def window_of(node):
    while node.parent is not None and node.getRoleName() != "frame":
        node = node.parent
    return node.name


def wait_for(node, state, seconds=5):
    deadline = time.monotonic() + seconds
    while not has(node, state):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def focus(button):
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "SetFocus":
            action.doAction(i)
    return wait_for(button, pyatspi.STATE_FOCUSED)


def press(application, name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != application:
            continue
        for button in buttons(app, name):
            # One scrolled out of view comes into view with the focus; one
            # not shown at all takes no focus.
            if not has(button, pyatspi.STATE_ENABLED) or not focus(button):
                continue
            if not wait_for(button, pyatspi.STATE_SHOWING):
                continue
            # The shown window of that title of this application: another
            # program's of the same name, or one of its own being dropped,
            # would take the key or fail the focus.
            title = "^%s$" % window_of(button)
            search = ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(app.get_process_id()),
                      "--name", title]
            return subprocess.run(search + ["windowfocus", "--sync", "key", "space"], check=False).returncode == 0
    return False


def main():
    application, name, deadline = accessibility_bus.arguments(__doc__)
    if accessibility_bus.ask_until(deadline, "press-accessible-button", lambda: press(application, name) or None):
        return 0
    sys.stderr.write("press-accessible-button: %s shows no button %r; its buttons:\n" % (application, name))
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == application:
            for button in buttons(app):
                states = [pyatspi.stateToString(state) for state in button.getState().getStates()]
                sys.stderr.write("  %r: %s\n" % (button.name, ", ".join(states)))
    return 1


sys.exit(main())
