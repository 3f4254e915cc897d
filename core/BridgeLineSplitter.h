#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace valdrun::core {

// Cuts the bridge's standard output into lines as it arrives in chunks of any
// size. Only the line feed ends a line: a carriage return before it stays part
// of the line. A line that is empty or not valid UTF-8 is dropped, and bytes
// after the last line feed wait for the next chunk, so a last line the bridge
// never finished is never handed on.
class BridgeLineSplitter {
public:
    // The lines that `chunk` completes, in stream order, without their line feed.
    std::vector<std::string> append(std::string_view chunk);

private:
    std::string pending_;  // the start of an unfinished line
};

}  // namespace valdrun::core
