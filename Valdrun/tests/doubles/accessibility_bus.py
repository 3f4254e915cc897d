"""What the tools that read a running program's accessibility tree share:
their command line and their patience with a busy program."""

import sys
import time


def arguments(usage):
    """The program's name, the tool's target and the deadline from the command
    line `<application> <target> [seconds]` (default 60 seconds from now);
    exits with 64, showing `usage`, on any other."""
    if len(sys.argv) not in (3, 4):
        sys.stderr.write(usage)
        sys.exit(64)
    seconds = float(sys.argv[3]) if len(sys.argv) == 4 else 60
    return sys.argv[1], sys.argv[2], time.monotonic() + seconds


def ask_until(deadline, tool, question):
    """Asks `question()` until it answers something other than None, and
    returns that answer; None once the deadline has passed. A busy program
    may not answer the accessibility bus in time: its errors are shown, and
    the question asked again while the deadline allows."""
    while time.monotonic() < deadline:
        try:
            answer = question()
            if answer is not None:
                return answer
        except Exception as error:
            sys.stderr.write("%s: %s; trying again\n" % (tool, error))
        time.sleep(0.2)
    return None
