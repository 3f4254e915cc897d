#!/usr/bin/env bash
# run-with-usb-port.sh <scratch folder> <port name> <program> [arguments...]
#
# Runs the program as if a USB radio were plugged in: /dev/<port name> exists
# (an empty file; the stand-in bridges only ask that the port exists). The
# program runs in a private mount namespace whose /dev is the machine's under
# an overlay kept in the scratch folder, so nothing changes outside it. The
# program takes this script's process (exec all the way), so signals sent to
# it reach the program. Needs root; exits with 77 when the namespace cannot
# be made.
set -euo pipefail

if [[ $# -lt 3 ]]; then
  echo "usage: run-with-usb-port.sh <scratch folder> <port name> <program> [arguments...]" >&2
  exit 64
fi
scratch=$1
port=$2
shift 2
mkdir -p "$scratch/upper" "$scratch/work"

if ! unshare --mount --propagation private -- true 2>/dev/null; then
  echo "run-with-usb-port: no private mount namespace here (root is needed)" >&2
  exit 77
fi
exec unshare --mount --propagation private -- /bin/sh -c '
  mount -t overlay overlay -o "lowerdir=/dev,upperdir=$0/upper,workdir=$0/work" /dev || exit 77
  : > "/dev/$1" || exit 77
  shift
  exec "$@"
' "$scratch" "$port" "$@"
