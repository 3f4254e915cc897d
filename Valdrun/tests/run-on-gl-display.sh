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
# offscreen pass, and Qt's test paths (settings, caches) live in the home.
mkdir "$rundir/home"
export HOME="$rundir/home"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME

export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND QSG_RHI_BACKEND WAYLAND_DISPLAY
# Screenshots of this pass go to a folder of their own beside those of the
# offscreen pass.
export VALDRUN_SCREENSHOT_SUBFOLDER=gl
"$@"
