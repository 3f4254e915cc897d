/*
 * Feeds BridgeLineSplitter chunks of a stream and collects the lines it yields. Lines end only at
 * a line feed; carriage returns stay in the line, empty lines and lines that are not UTF-8 are
 * dropped, and a tail without a line feed is held until a later chunk finishes it.
 */
#include "core/BridgeLineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using valdrun::core::BridgeLineSplitter;

namespace {

struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
};

}  // namespace

// The lines a stream of chunks yields, whatever the chunk borders.
TEST(BridgeLineSplitter, CutsTheStreamAtLineFeedsOnly) {
    const std::vector<Case> cases = {
        {"two lines in one chunk", {"{\"a\":1}\n{\"b\":2}\n"}, {"{\"a\":1}", "{\"b\":2}"}},
        {"a line split over three chunks", {"{\"a\"", ":", "1}\n"}, {"{\"a\":1}"}},
        {"a line feed alone finishes the line before it", {"abc", "\n"}, {"abc"}},
        {"the end of one line and a whole other", {"ab", "c\nde\n"}, {"abc", "de"}},
        {"a carriage return before the line feed stays", {"abc\r\n"}, {"abc\r"}},
        {"a carriage return alone does not end a line", {"a\rb\n"}, {"a\rb"}},
        {"empty lines are dropped", {"\n\nabc\n\n", "\n"}, {"abc"}},
        {"a line of only a carriage return is not empty", {"\r\n"}, {"\r"}},
        {"a line that is not UTF-8 is dropped", {"ok\n\xC3\x28\nnext\n"}, {"ok", "next"}},
        {"a character split over two chunks", {"gr\xC3", "\xBC\xC3\x9F\n"}, {"gr\xC3\xBC\xC3\x9F"}},
        {"a last line without a line feed is held back", {"done\nunfinished"}, {"done"}},
        {"nothing but an unfinished line", {"unfinished", " still"}, {}},
        {"an empty chunk changes nothing", {"a", "", "b\n"}, {"ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh splitter per case, so no held-back tail leaks between cases.
        BridgeLineSplitter splitter;
        std::vector<std::string> lines;
        for (const auto& chunk : c.chunks) {
            // Each append returns only the lines its chunk completed, so a character cut between
            // chunks is whole again before its line is checked.
            for (auto& line : splitter.append(chunk)) lines.push_back(std::move(line));
        }
        EXPECT_EQ(lines, c.lines);
    }
}
