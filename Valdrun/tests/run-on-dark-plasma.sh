#!/usr/bin/env bash
# Runs a test program as a Plasma user with the Breeze Dark colour scheme has
# it: on an X display that draws with OpenGL (run-on-gl-display.sh, which
# gives the program a private home and clears what the caller's desktop and
# shell would change), Qt's own KDE platform theme reads the
# colours from that home's ~/.config/kdeglobals, and the program has the
# session bus a Plasma session has (without one, the theme's look-ups on the
# bus would have D-Bus start a bus daemon of its own for the display).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ "${1:-}" != --in-private-home ]]; then
  exec "$here/run-on-gl-display.sh" "$here/run-on-dark-plasma.sh" --in-private-home "$@"
fi
shift

mkdir -p "$HOME/.config"
cp "$here/breeze-dark-kdeglobals" "$HOME/.config/kdeglobals"
# The desktop run-on-gl-display.sh cleared, as Plasma names it: Qt then
# takes its KDE theme.
export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
# A view test fails at once if its palette is light all the same.
export VALDRUN_DESKTOP_PALETTE=dark
exec dbus-run-session -- "$@"
