#!/usr/bin/env bash
# Runs a program as a Plasma user with the Breeze Dark colour scheme has it:
# Qt's own KDE platform theme reads the colours from ~/.config/kdeglobals of
# a private home, on a virtual X display (the theme is not used offscreen).
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config" "$home/runtime"
chmod 700 "$home/runtime"
cp "$(dirname "$0")/breeze-dark-kdeglobals" "$home/.config/kdeglobals"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime"
export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1600x1000x24 +extension GLX" "$@"
