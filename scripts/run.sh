#!/usr/bin/env bash
# Installs what is missing, builds the application and the bridge it starts,
# and opens the application's window. Arguments are passed to Valdrun.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset debug >/dev/null
# Valdrun depends on Tarnwick: both are built, the bridge beside the application.
cmake --build --preset debug --target Valdrun >&2
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display found: QT_QPA_PLATFORM=offscreen scripts/run.sh starts Valdrun without one." >&2
  exit 1
fi
exec build/debug/Valdrun/Valdrun "$@"
