#!/usr/bin/env bash
# Runs a test program on an X display of its own that draws with OpenGL
# (Xvfb with GLX, Mesa's software rasteriser), as users' desktops draw:
# Qt Quick then takes its default scene graph on OpenGL and its threaded
# render loop, not the software scene graph of the offscreen platform.
# Tests running in parallel each get their own server; Xvfb picks a free
# display number itself (-displayfd), so they never race for one.
set -euo pipefail

if ! command -v Xvfb >/dev/null; then
  echo "run-on-gl-display: Xvfb is needed (scripts/bootstrap.sh installs it)" >&2
  exit 1
fi

# The pass draws as set up here, whoever runs it: nothing of the caller's
# desktop or shell reaches the program. Cleared are Qt's own settings (its
# platform theme and style, scaling, font resolution, the scene graph's
# backend and render loop, QML import paths, logging rules), the desktop's
# identity (from which Qt picks a theme: KDE's reads its colours from the
# desktop's settings folders, GNOME's from GTK's), its settings and data
# folders, its session bus, session manager, sound server and input method,
# fonts' configuration, and what picks or tunes the OpenGL driver.
for variable in $(compgen -e); do
  case "$variable" in
    QT_* | QSG_* | QML_* | QML2_* | QV4_* | XDG_* | KDE* | GNOME_* | GTK_* | GTK2_* | GDK_* | \
    DESKTOP_SESSION | SESSION_MANAGER | DBUS_SESSION_BUS_ADDRESS | WAYLAND_* | XAUTHORITY | XCURSOR_* | \
    XMODIFIERS | FONTCONFIG_* | PULSE_* | LANGUAGE | LIBGL_* | MESA_* | GALLIUM_* | LP_* | __GLX_* | __EGL_*)
      unset "$variable" ;;
  esac
done

rundir=$(mktemp -d "${TMPDIR:-/tmp}/valdrun-xvfb.XXXXXX")
xpid=""
cleanup() {
  if [[ -n "$xpid" ]]; then kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; fi
  rm -rf "$rundir"
}
trap cleanup EXIT

mkfifo "$rundir/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 +extension GLX -nolisten tcp -noreset \
  3>"$rundir/display" 2>"$rundir/xvfb.log" &
xpid=$!
display=""
if ! read -r -t 20 display <"$rundir/display" || [[ -z "$display" ]]; then
  echo "run-on-gl-display: Xvfb did not start:" >&2
  cat "$rundir/xvfb.log" >&2
  exit 1
fi

# A home of its own: the same program runs at the same time in the
# offscreen pass, and Qt's test paths (settings, caches) live in the home;
# the settings, data and cache folders are the home's. A runtime folder of
# its own, without the sockets of the caller's session.
mkdir "$rundir/home"
export HOME="$rundir/home"
mkdir -m 700 "$rundir/runtime"
export XDG_RUNTIME_DIR="$rundir/runtime"

export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
# The palette the program is to find (run-on-dark-plasma.sh sets "dark"): the
# view tests' main fails at once when it finds the other one.
export VALDRUN_DESKTOP_PALETTE=light
# Screenshots of this pass go to a folder of their own beside those of the
# offscreen pass.
export VALDRUN_SCREENSHOT_SUBFOLDER=gl
"$@"
