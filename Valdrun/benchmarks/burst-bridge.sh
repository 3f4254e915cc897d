#!/bin/sh
# The real bridge ($BURST_BRIDGE), handed $BURST_LINES lines it cannot decode
# ahead of the application's own requests: it answers each with an error event
# without a requestID, all in one burst.
{ yes 'not a request' | head -n "$BURST_LINES"; exec cat; } | exec "$BURST_BRIDGE" "$@"
