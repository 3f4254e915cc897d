/*
 * readLine searches buffer_ for a line feed only from scanned_, so bytes already searched are not
 * searched again. It cuts each line out with takeLine and compacts the buffer only before it reads
 * more. runRequestLoop decodes each line, reports lines that fail to decode through emit, and
 * hands the others to the handler one at a time. It finishes with a disconnect of its own.
 */
#include "Tarnwick/RequestLoop.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

namespace tarnwick {

std::optional<std::string> LineReader::readLine() {
    char chunk[65536];
    for (;;) {
        const auto feed = buffer_.find('\n', scanned_);
        if (feed != std::string::npos) {
            // feed > start_ keeps the check inside the current line: for a line feed right at
            // start_, the byte before it belongs to the previous line.
            const bool crlf = feed > start_ && buffer_[feed - 1] == '\r';
            return takeLine(crlf ? feed - 1 : feed, feed + 1);
        }
        scanned_ = buffer_.size();
        if (ended_) {
            // Input that ends right after a line feed yields no extra empty line.
            if (start_ == buffer_.size()) return std::nullopt;
            return takeLine(buffer_.size(), buffer_.size());
        }
        // Taken lines are erased only when more input is needed, and scanned_ shifts with them:
        // start_ 10 and scanned_ 25 become 0 and 15.
        if (start_ > 0) {
            buffer_.erase(0, start_);
            scanned_ -= start_;
            start_ = 0;
        }
        const ssize_t count = ::read(fd_, chunk, sizeof chunk);
        if (count > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(count));
        } else if (count == 0) {
            ended_ = true;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The descriptor was made non-blocking by someone sharing it: wait for input.
            pollfd descriptor{fd_, POLLIN, 0};
            ::poll(&descriptor, 1, -1);
        } else if (errno != EINTR) {
            ended_ = true;  // a read error ends the input like its end does
        }
    }
}

std::optional<std::string> LineReader::takeLine(std::size_t end, std::size_t next) {
    std::string line = jsonwire::repairUtf8(std::string_view(buffer_).substr(start_, end - start_));
    start_ = next;
    // The search resumes right after the taken line, not at the buffer's end.
    scanned_ = next;
    return line;
}

namespace {

BridgeResponse undecodableLineError(const std::string& description) {
    BridgeResponse response;
    response.event = BridgeEvent::error;
    // The decoder may quote part of the line, possibly cut inside a character.
    response.error = "Invalid bridge request: " + jsonwire::repairUtf8(description);
    return response;
}

}  // namespace

void runRequestLoop(LineReader& input, const RequestHandler& handle, const EmitFunction& emit) {
    while (const auto line = input.readLine()) {
        std::optional<BridgeRequest> request;
        try {
            request = decodeJsonLine<BridgeRequest>(*line);
        } catch (const std::exception& failure) {
            // The failed line gets no handling, and the loop goes on to the next line.
            emit(undecodableLineError(failure.what()));
            continue;
        }
        handle(*request);
    }

    // readLine also returns nothing after a read error, so the service gets this disconnect in
    // that case too.
    BridgeRequest disconnect;
    disconnect.protocolVersion = bridgeProtocolVersion;
    disconnect.requestID = jsonwire::Uuid::random();
    disconnect.command = BridgeCommand::disconnect;
    handle(disconnect);
}

}  // namespace tarnwick

