#include "core/BridgeLineSplitter.h"

#include "jsonwire/Utf8.h"

namespace valdrun::core {

std::vector<std::string> BridgeLineSplitter::append(std::string_view chunk) {
    std::vector<std::string> lines;
    auto feed = chunk.find('\n');
    if (feed == std::string_view::npos) {
        pending_.append(chunk);
        return lines;
    }
    auto take = [&lines](std::string line) {
        if (!line.empty() && jsonwire::isValidUtf8(line)) lines.push_back(std::move(line));
    };
    // The first line finishes what earlier chunks began; the others lie wholly
    // inside this chunk and are cut out of it without copying the rest.
    pending_.append(chunk.substr(0, feed));
    take(std::move(pending_));
    pending_.clear();
    for (;;) {
        const auto start = feed + 1;
        feed = chunk.find('\n', start);
        if (feed == std::string_view::npos) {
            pending_.assign(chunk.substr(start));
            return lines;
        }
        take(std::string(chunk.substr(start, feed - start)));
    }
}

}  // namespace valdrun::core
