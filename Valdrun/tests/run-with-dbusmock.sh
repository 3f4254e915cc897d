#!/usr/bin/env bash
# Runs a test program on private D-Bus buses of its own: a session bus (through
# dbus-run-session) and a system bus (a dbus-daemon in a temporary folder). The
# program starts the mocked services it needs on these buses itself. Nothing
# touches the machine's real buses, and tests running in parallel each get
# their own pair.
set -euo pipefail

if ! command -v dbus-daemon >/dev/null || ! command -v dbus-run-session >/dev/null; then
  echo "run-with-dbusmock: dbus-daemon and dbus-run-session are needed (scripts/bootstrap.sh installs them)" >&2
  exit 1
fi

rundir=$(mktemp -d "${TMPDIR:-/tmp}/valdrun-dbus.XXXXXX")
syspid=""
cleanup() {
  if [[ -n "$syspid" ]]; then kill "$syspid" 2>/dev/null || true; fi
  rm -rf "$rundir"
}
trap cleanup EXIT

# A bus of the session type serves as the system bus: a daemon started with
# the system type does not answer here when run as root without the host's
# system services.
cat >"$rundir/system.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:path=$rundir/system.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

syspid=$(dbus-daemon --config-file="$rundir/system.conf" --fork --print-pid=1)
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$rundir/system.sock"
export VALDRUN_TEST_RUNDIR="$rundir"

status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
