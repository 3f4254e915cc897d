#!/usr/bin/env bash
# Installs what is missing, builds the bridge, and starts it: requests are read
# from standard input, replies and events are written to standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset debug >/dev/null
cmake --build --preset debug --target Tarnwick >&2
exec build/debug/Tarnwick/Tarnwick serve --jsonl
