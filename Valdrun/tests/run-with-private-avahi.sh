#!/usr/bin/env bash
# Runs a test program in a private network namespace whose only interface is
# loopback, with a private /run and a system bus of its own, so the program can
# start its own avahi-daemon there and browse without ever touching the
# machine's real network or its real daemons.
#
# The namespaces are anonymous (unshare), so runs in parallel cannot collide and
# nothing is left to delete: they vanish with their last process. A private pid
# namespace makes sure of that even when the run is killed: its first process
# is this script, and when it dies the kernel ends every process inside.
#
# Exits 77 (a skip) when the namespaces cannot be made, e.g. without root.
set -euo pipefail

skip() {
  echo "SKIP: $*: the real Avahi test needs root and network namespaces (CI runs as root)" >&2
  exit 77
}

if [[ "${1:-}" != "--inside" ]]; then
  [[ $# -ge 1 ]] || { echo "usage: $0 <test program> [arguments...]" >&2; exit 64; }
  [[ $(id -u) -eq 0 ]] || skip "not running as root"
  for tool in unshare ip mount dbus-daemon avahi-daemon avahi-publish; do
    command -v "$tool" >/dev/null || skip "$tool is missing (scripts/bootstrap.sh installs it)"
  done
  unshare --net --mount --pid --fork --kill-child --mount-proc true 2>/dev/null ||
    skip "unshare could not make private network, mount and pid namespaces"
  exec unshare --net --mount --pid --fork --kill-child --mount-proc "$0" --inside "$@"
fi
shift

# From here on we are pid 1 of the private pid namespace.
mount --make-rprivate /
mount -t tmpfs -o mode=755 private-run /run  # the daemons' sockets and pid files
mkdir -p /run/dbus
ip link set lo up

# Temporary files live on the private /run too, so even a killed run leaves
# nothing behind.
workdir=/run/valdrun-test
mkdir -p "$workdir/tmp"
export TMPDIR="$workdir/tmp"
buspid=""
cleanup() {
  if [[ -n "$buspid" ]]; then
    kill "$buspid" 2>/dev/null || true
    wait "$buspid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# The system bus at its usual address, which both avahi-daemon and the Avahi
# client library use.
dbus-daemon --system --nofork --nopidfile &
buspid=$!
for _ in $(seq 100); do
  [[ -S /run/dbus/system_bus_socket ]] && break
  sleep 0.05
done
[[ -S /run/dbus/system_bus_socket ]] || { echo "run-with-private-avahi: the system bus did not start" >&2; exit 1; }

mkdir -m 700 "$workdir/xdg-runtime"
export XDG_RUNTIME_DIR="$workdir/xdg-runtime"
export VALDRUN_PRIVATE_NETWORK=1  # the test program browses only when this is set

status=0
"$@" || status=$?
exit "$status"
