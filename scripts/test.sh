#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test. Exits non-zero when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
cmake --preset asan >/dev/null
# nproc counts the processors this process may use, which a container or
# taskset may limit below the machine's.
jobs="$(nproc)"
cmake --build --preset asan --parallel "$((jobs + 2))"
# Most tests wait for processes, timers and buses more than they compute.
ctest --preset asan -j "$((jobs * 2))"
