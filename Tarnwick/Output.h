#pragma once

// The bridge's standard output. Every line the bridge writes, whoever produces
// it, passes through `emit`, so lines from different threads never interleave
// and each line is complete before the next begins.

#include "Tarnwick/BridgeLines.h"

#include <mutex>
#include <string_view>

namespace tarnwick {

// Writes whole lines to one descriptor, unbuffered: a line has reached the
// descriptor when writeLine returns. The line and its line feed are written
// under one lock.
class LineWriter {
public:
    explicit LineWriter(int fd) : fd_(fd) {}
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    void writeLine(std::string_view line);

    // Encodes the response and writes it; a response that cannot be encoded is
    // dropped without notice.
    void emit(const BridgeResponse& response);

private:
    // Writes a line that already ends in its line feed.
    void writeTerminated(std::string_view line);
    bool writeAll(std::string_view bytes);

    int fd_;
    std::mutex mutex_;
    // Set after a failed write. Nothing is written after it, so a partly
    // written line is never followed by the start of another.
    bool failed_ = false;
};

// The bridge's single output function, writing to standard output.
void emit(const BridgeResponse& response);

}  // namespace tarnwick
