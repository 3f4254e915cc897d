#!/usr/bin/python3
"""A stand-in for the Tarnwick bridge, for the radio client's tests of what a
correct bridge never does. It answers the request lines on its standard input
by the plan in the JSON file that FAKE_BRIDGE_PLAN names:

  "start":   chunks written when it starts
  "answers": one entry per request (disconnect requests aside), in order; each
             entry is a list of chunks. Or an object of such lists by port:
             the first request's port chooses the list.
  "stderr":  a number of bytes of noise written to standard error first
  "eof":     a file created when standard input ends
  "started": a file that gets one line each time the program starts
  "ignoreDisconnect": true leaves disconnect requests unanswered
  "ignoreTerminate": true ignores SIGTERM
  "busyAtEnd": a number of seconds it stays after its input ends, as a
             bridge whose device keeps it busy, before it exits

Each chunk is written and flushed on its own. In a chunk, "{id}" becomes the
request's requestID, "{port}" its port and "{request}" the request line, escaped
as JSON string content; "{count}" the number of requests so far and "{id:N}"
the requestID of the Nth of them (disconnect requests aside in both).
A chunk {"hex": "c328"} is written as those bytes, as is, so a chunk can hold
bytes that are not UTF-8. A chunk {"pause": 1.5} writes nothing and waits that
many seconds before the next. The chunk "<exit>" ends the program at once with
code 3.
Requests past the end of the plan get no answer; a disconnect request gets the
usual reply (unless "ignoreDisconnect").
"""

import json
import os
import signal
import sys
import time
import uuid

if sys.argv[1:] != ["serve", "--jsonl"]:
    sys.stderr.write("Usage: Tarnwick serve --jsonl\n")
    sys.exit(64)

with open(os.environ["FAKE_BRIDGE_PLAN"], encoding="utf-8") as file:
    plan = json.load(file)

out = sys.stdout.buffer


seen = []  # the requestIDs so far, disconnect requests aside


def write(chunks, request=None, line=""):
    for chunk in chunks:
        if chunk == "<exit>":
            os._exit(3)
        if isinstance(chunk, dict) and "pause" in chunk:
            time.sleep(chunk["pause"])
            continue
        if isinstance(chunk, dict):
            out.write(bytes.fromhex(chunk["hex"]))
            out.flush()
            continue
        if request is not None:
            chunk = (chunk.replace("{id}", str(request.get("requestID", "")))
                     .replace("{port}", str(request.get("port", "")))
                     .replace("{request}", json.dumps(line)[1:-1])
                     .replace("{count}", str(len(seen))))
            for number, earlier in enumerate(seen, start=1):
                chunk = chunk.replace("{id:%d}" % number, earlier)
        out.write(chunk.encode("utf-8"))
        out.flush()


if plan.get("ignoreTerminate"):
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
if plan.get("started"):
    with open(plan["started"], "a", encoding="utf-8") as file:
        file.write("started\n")
if plan.get("stderr"):
    sys.stderr.buffer.write(b"x" * plan["stderr"])
    sys.stderr.buffer.flush()
write(plan.get("start", []))

answers = None
while True:
    raw = sys.stdin.buffer.readline()
    if not raw:
        break
    line = raw.decode("utf-8", "replace").rstrip("\n")
    request = json.loads(line)
    if request.get("command") == "disconnect":
        if plan.get("ignoreDisconnect"):
            continue
        write(['{"event":"disconnected","protocolVersion":1,"requestID":"{id}","status":"Disconnected"}\n'],
              request, line)
        continue
    seen.append(str(request.get("requestID", "")))
    if answers is None:
        chosen = plan.get("answers", [])
        if isinstance(chosen, dict):
            chosen = chosen.get(request.get("port", ""), [])
        answers = iter(chosen)
    write(next(answers, []), request, line)

if plan.get("eof"):
    open(plan["eof"], "w").close()
time.sleep(plan.get("busyAtEnd", 0))
write(['{"event":"disconnected","protocolVersion":1,"requestID":"%s","status":"Disconnected"}\n'
       % str(uuid.uuid4()).upper()])
