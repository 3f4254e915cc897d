#pragma once

// The bridge's request loop: blocking reads of standard input on the main
// thread, one request handled completely before the next line is read.
// Standard input is never handed to Asio: that would make the shared file
// description non-blocking for the parent too.

#include "Tarnwick/BridgeLines.h"

#include <functional>
#include <optional>
#include <string>

namespace tarnwick {

// Splits a byte stream into lines. A line ends at a line feed; the line feed
// and a carriage return right before it are removed. A last line without a
// line feed is still a line. Ill-formed UTF-8 is replaced by U+FFFD. Nothing
// else is trimmed, empty lines are lines, and a line may be of any length.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    // Blocks until a line is there. Absent at the end of input or after a read
    // error.
    std::optional<std::string> readLine();

private:
    std::optional<std::string> takeLine(std::size_t end, std::size_t next);

    int fd_;
    std::string buffer_;
    std::size_t start_ = 0;    // where the next line begins in buffer_
    std::size_t scanned_ = 0;  // buffer_ holds no line feed between start_ and here
    bool ended_ = false;
};

// Hands one decoded request to the service and returns once its handling,
// reply included, has finished.
using RequestHandler = std::function<void(const BridgeRequest&)>;

// Serves requests until the input ends, then hands the service a disconnect
// with a fresh requestID. A line that does not decode is answered with one
// error line without requestID.
void runRequestLoop(LineReader& input, const RequestHandler& handle, const EmitFunction& emit);

}  // namespace tarnwick
