#!/bin/sh
# The real bridge ($BURST_BRIDGE) with a burst of error events ahead of the
# replies to the application's requests.
# - BURST_LINES: the bridge writes them itself: it is handed that many lines
#   it cannot decode before the application's own requests.
# - BURST_RECORDING: a recording of such a burst is played first, as fast as
#   the pipe takes it, so that the reader, not the bridge, sets the pace; then
#   the bridge runs as usual.
if [ -n "$BURST_RECORDING" ]; then
    cat "$BURST_RECORDING"
    exec "$BURST_BRIDGE" "$@"
fi
{ yes 'not a request' | head -n "$BURST_LINES"; exec cat; } | exec "$BURST_BRIDGE" "$@"
