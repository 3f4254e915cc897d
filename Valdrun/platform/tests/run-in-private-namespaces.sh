#!/usr/bin/env bash
# run-in-private-namespaces.sh [option]... -- <program> [arguments...]
#
# Runs the program in a private mount namespace set up by the options, so that
# nothing changes outside it:
#
#   --small-disk <folder> <kilobytes>  the folder (made when missing) is a
#                                      fresh tmpfs of that size, which a test
#                                      can fill up through /proc/<pid>/root
#   --read-only <folder>               the folder (which must exist) is
#                                      mounted read-only
#   --private-tmp <folder>             /tmp is a fresh tmpfs that holds only
#                                      the folders named so (each kept at its
#                                      place when it lies in /tmp: the
#                                      caller's own first, then what the
#                                      program needs, such as a checkout in
#                                      /tmp) and the sockets of the D-Bus
#                                      buses that the environment names; made
#                                      before the other options' mounts, so
#                                      that they are seen in it
#   --unanswered-dns <scratch folder>  also a private network namespace, whose
#                                      name server (/etc/resolv.conf) lies
#                                      behind a route that drops every packet:
#                                      host lookups wait 30 s for an answer
#                                      that never comes
#
# The program takes this script's process (exec all the way), so signals sent
# to it reach the program, and its namespaces vanish with it. Needs root;
# exits with 77 when the namespaces cannot be made.
set -euo pipefail

usage() {
  echo "usage: run-in-private-namespaces.sh [--small-disk <folder> <kilobytes>] [--read-only <folder>]" \
    "[--unanswered-dns <scratch folder>]... -- <program> [arguments...]" >&2
  exit 64
}
skip() {
  echo "run-in-private-namespaces: $* (root is needed)" >&2
  exit 77
}

inside=0
if [[ "${1:-}" == "--inside" ]]; then
  inside=1
  shift
fi

network=()
arguments=("$@")
while [[ $# -gt 0 && "$1" != "--" ]]; do
  case "$1" in
    --small-disk) [[ $# -ge 3 ]] || usage; shift 3 ;;
    --read-only) [[ $# -ge 2 ]] || usage; shift 2 ;;
    --private-tmp) [[ $# -ge 2 ]] || usage; shift 2 ;;
    --unanswered-dns) [[ $# -ge 2 ]] || usage; network=(--net); shift 2 ;;
    *) usage ;;
  esac
done
[[ $# -ge 2 ]] || usage

if [[ $inside -eq 0 ]]; then
  unshare --mount --propagation private "${network[@]}" -- true 2>/dev/null ||
    skip "no private mount${network:+ and network} namespace here"
  exec unshare --mount --propagation private "${network[@]}" -- "$0" --inside "${arguments[@]}"
fi

# A fresh /tmp, in which what the program needs from the real one (the
# folders named, the buses' sockets) is bound at its place: made aside, in the
# first folder named, while the real /tmp can still be reached, then moved
# over it. A folder within one already kept comes with it.
private_tmp() {
  local keep kept fresh address socket
  local -a bound=()
  fresh="$(realpath "$1")/.private-tmp"
  mkdir -p "$fresh"
  mount -t tmpfs -o mode=1777 private-tmp "$fresh" || skip "no tmpfs could be mounted"
  for keep in "$@"; do
    keep=$(realpath "$keep")
    [[ "$keep" == /tmp/?* ]] || continue
    for kept in "${bound[@]}"; do
      [[ "$keep" == "$kept" || "$keep" == "$kept"/* ]] && continue 2
    done
    mkdir -p "$fresh/${keep#/tmp/}"
    mount --bind "$keep" "$fresh/${keep#/tmp/}" || skip "$keep could not be kept"
    bound+=("$keep")
  done
  for address in "${DBUS_SESSION_BUS_ADDRESS:-}" "${DBUS_SYSTEM_BUS_ADDRESS:-}"; do
    [[ "$address" =~ ^unix:path=(/tmp/[^,\;]+) ]] || continue
    socket=${BASH_REMATCH[1]#/tmp/}
    mkdir -p "$fresh/$(dirname "$socket")"
    : >"$fresh/$socket"
    mount --bind "/tmp/$socket" "$fresh/$socket" || skip "the bus socket /tmp/$socket could not be kept"
  done
  mount --move "$fresh" /tmp || skip "no private /tmp could be put in place"
}

kept_in_tmp=()
set -- "${arguments[@]}"
while [[ "$1" != "--" ]]; do
  case "$1" in
    --private-tmp) kept_in_tmp+=("$2"); shift 2 ;;
    --small-disk) shift 3 ;;
    *) shift 2 ;;
  esac
done
[[ ${#kept_in_tmp[@]} -eq 0 ]] || private_tmp "${kept_in_tmp[@]}"

set -- "${arguments[@]}"
while [[ "$1" != "--" ]]; do
  case "$1" in
    --small-disk)
      mkdir -p "$2"
      mount -t tmpfs -o "size=${3}k,mode=755" small-disk "$2" || skip "no tmpfs could be mounted"
      shift 3
      ;;
    --read-only)
      { mount --rbind "$2" "$2" && mount -o remount,bind,ro "$2"; } || skip "$2 could not be made read-only"
      shift 2
      ;;
    --unanswered-dns)
      ip link set lo up || skip "no loopback interface"
      # A route through loopback to addresses that are not its own: what is
      # sent there comes back to no one and is dropped.
      ip route add 10.53.0.0/24 dev lo || skip "no route could be added"
      printf 'nameserver 10.53.0.53\noptions timeout:30 attempts:1\n' >"$2/resolv.conf"
      printf 'hosts: files dns\n' >"$2/nsswitch.conf"
      mount --bind "$2/resolv.conf" /etc/resolv.conf || skip "/etc/resolv.conf could not be replaced"
      mount --bind "$2/nsswitch.conf" /etc/nsswitch.conf || skip "/etc/nsswitch.conf could not be replaced"
      shift 2
      ;;
    --private-tmp) shift 2 ;;
  esac
done
shift
exec "$@"
