#!/usr/bin/python3
"""A stand-in for the Tarnwick bridge that floods the application with
positions. It answers `connect` (with the request's port) and then writes
FLOOD_BRIDGE_COUNT node events, each one node's report of a new position,
followed by one received message ("Flood done"), which the application
announces as a notification once it has handled everything before it. Other
requests get their usual replies. At the end of its input it writes its own
"disconnected" line and exits with code 0.

Positions: node 0x2B2B0001, latitude 47 + i/100000, longitude 8, whole
seconds from 2023-11-14T22:13:20Z on, i = 0 ... count - 1.
"""

import json
import os
import sys
import uuid

if sys.argv[1:] != ["serve", "--jsonl"]:
    sys.stderr.write("Usage: Tarnwick serve --jsonl\n")
    sys.exit(64)

count = int(os.environ["FLOOD_BRIDGE_COUNT"])
node = 0x2B2B0001
out = sys.stdout.buffer


def write(reply):
    out.write(json.dumps(dict(reply, protocolVersion=1), separators=(",", ":")).encode() + b"\n")


def stamp(seconds):
    hours, rest = divmod(22 * 3600 + 13 * 60 + 20 + seconds, 3600)
    days, hours = divmod(hours, 24)
    return "2023-11-%02dT%02d:%02d:%02dZ" % (14 + days, hours, rest // 60, rest % 60)


def flood():
    for i in range(count):
        position = {"id": str(uuid.uuid4()).upper(), "nodeNumber": node, "latitude": 47 + i / 100000,
                    "longitude": 8.0, "timestamp": stamp(i)}
        write({"event": "node", "node": {"number": node, "longName": "Bicycle", "shortName": "BK",
                                         "hardware": "trackerT1000E", "position": position}})
    write({"event": "message", "message": {"id": str(uuid.uuid4()).upper(), "packetID": 1, "sender": node,
                                           "recipient": 4294967295, "channel": 0, "text": "Flood done",
                                           "timestamp": stamp(count), "isOutgoing": False}})
    out.flush()


for raw in sys.stdin.buffer:
    request = json.loads(raw)
    rid = request.get("requestID")
    command = request.get("command")
    if command == "connect":
        write({"event": "connected", "port": request.get("port", ""), "requestID": rid, "status": "Connected"})
        flood()
    elif command == "disconnect":
        write({"event": "disconnected", "requestID": rid, "status": "Disconnected"})
    elif command == "readRadioSettings":
        write({"event": "status", "requestID": rid, "status": "Reading radio settings"})
    out.flush()

write({"event": "disconnected", "requestID": str(uuid.uuid4()).upper(), "status": "Disconnected"})
out.flush()
