/*
 * Both writeLine and emit build a line ending in a line feed and pass it to writeTerminated, which
 * takes the mutex and, unless an earlier write failed, sends every byte through writeAll. The free
 * emit shares one static writer on standard output among all its callers.
 */
#include "Tarnwick/Output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tarnwick {

void LineWriter::writeLine(std::string_view line) {
    std::string terminated;
    terminated.reserve(line.size() + 1);
    // append returns the string, so the line feed joins the same buffer and goes out in the same
    // write call.
    terminated.append(line).push_back('\n');
    writeTerminated(terminated);
}

void LineWriter::emit(const BridgeResponse& response) {
    if (auto line = encodeJsonLine(response)) {
        // One write call per line: the line feed travels with the line.
        line->push_back('\n');
        writeTerminated(*line);
    }
}

void LineWriter::writeTerminated(std::string_view line) {
    const std::lock_guard lock(mutex_);
    if (failed_) return;
    failed_ = !writeAll(line);
}

bool LineWriter::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written >= 0) {
            // A partial write drops only what went out: 10 of 25 bytes leaves 15 for the next
            // call.
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Someone made the shared descriptor non-blocking: wait until it drains.
            pollfd descriptor{fd_, POLLOUT, 0};
            // A poll cut short by a signal retries; any other poll failure ends the line as
            // failed.
            if (::poll(&descriptor, 1, -1) < 0 && errno != EINTR) return false;
            continue;
        }
        return false;
    }
    return true;
}

void emit(const BridgeResponse& response) {
    static LineWriter standardOutput(STDOUT_FILENO);
    standardOutput.emit(response);
}

}  // namespace tarnwick
