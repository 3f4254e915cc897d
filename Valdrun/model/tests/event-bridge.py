#!/usr/bin/python3
"""A stand-in for the Tarnwick bridge for the model's tests. It answers each
request as a working bridge does, with a radio that is always there:

  connect             "connected" with the request's port (an error reply when
                      no file is at that port)
  sendText            "sent" with packet identifiers 4097, 4098, ...
  readRadioSettings   the "status" reply "Reading radio settings"
  applyRadioSettings  a "radioSettings" reply echoing the settings
  disconnect          "disconnected"

and writes, as they come, the bytes a test puts into the named pipe that
EVENT_BRIDGE_FEED names: the test's own events, at any moment. Every request
line is appended to the file EVENT_BRIDGE_LOG, when that is set. At the end
of its input it writes its own "disconnected" line and exits with code 0.
"""

import json
import os
import select
import sys
import uuid

if sys.argv[1:] != ["serve", "--jsonl"]:
    sys.stderr.write("Usage: Tarnwick serve --jsonl\n")
    sys.exit(64)

feed = os.open(os.environ["EVENT_BRIDGE_FEED"], os.O_RDONLY | os.O_NONBLOCK)
# A writer of our own keeps the pipe from reporting its end between the test's writes.
keep_open = os.open(os.environ["EVENT_BRIDGE_FEED"], os.O_WRONLY)
log = os.environ.get("EVENT_BRIDGE_LOG")
out = sys.stdout.buffer
packet = 4096


def write(reply):
    out.write(json.dumps(dict(reply, protocolVersion=1), separators=(",", ":")).encode() + b"\n")
    out.flush()


def answer(line):
    global packet
    if log:
        with open(log, "a", encoding="utf-8") as file:
            file.write(line + "\n")
    request = json.loads(line)
    rid = request.get("requestID")
    command = request.get("command")
    if command == "connect":
        port = request.get("port", "")
        if port and os.path.exists(port):
            write({"event": "connected", "port": port, "requestID": rid, "status": "Connected"})
        else:
            write({"event": "error", "error": "No supported Meshtastic USB radio was found.", "requestID": rid})
    elif command == "sendText":
        packet += 1
        write({"event": "sent", "packetID": packet, "requestID": rid})
    elif command == "readRadioSettings":
        write({"event": "status", "requestID": rid, "status": "Reading radio settings"})
    elif command == "applyRadioSettings":
        write({"event": "radioSettings", "requestID": rid, "settings": request["settings"]})
    elif command == "disconnect":
        write({"event": "disconnected", "requestID": rid, "status": "Disconnected"})


pending = b""
while True:
    ready, _, _ = select.select([0, feed], [], [])
    if feed in ready:
        out.write(os.read(feed, 65536))
        out.flush()
    if 0 in ready:
        data = os.read(0, 65536)
        if not data:
            break
        pending += data
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            answer(line.decode("utf-8", "replace"))

write({"event": "disconnected", "requestID": str(uuid.uuid4()).upper(), "status": "Disconnected"})
