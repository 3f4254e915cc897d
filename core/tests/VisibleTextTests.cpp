/*
 * Pins down how visibleText renders arbitrary bytes for display. Printable UTF-8 passes through
 * unchanged. Control characters, line and paragraph separators, backslashes and every byte of
 * malformed UTF-8 become escapes. It also checks isUtf8 on the same malformed forms, and checks
 * that visiblePath escapes a path by its raw bytes.
 */
#include "core/VisibleText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using valdrun::core::isUtf8;
using valdrun::core::visiblePath;
using valdrun::core::visibleText;

namespace {

TEST(VisibleTextTest, EveryByteThatCouldBreakOrForgeALineIsEscaped) {
    struct Case {
        std::string bytes, shown;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"/home/ana/.local/share/Corvane Valdrun", "/home/ana/.local/share/Corvane Valdrun"},
        {"Café/Bücher/日本/🚲", "Café/Bücher/日本/🚲"},  // printable UTF-8 stays
        {"data\nThe file /etc/passwd was moved aside", "data\\nThe file /etc/passwd was moved aside"},
        {"a\rb\tc", "a\\rb\\tc"},
        {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash\\n", "back\\\\slash\\\\n"},  // a literal "\n" stays told apart from a line feed
        {"next\xc2\x85line", "next\\u0085line"},      // C1 NEL
        {"line\xe2\x80\xa8sep\xe2\x80\xa9par", "line\\u2028sep\\u2029par"},
        {"data\xff\xfe", "data\\xff\\xfe"},                  // not UTF-8
        {"\xc3", "\\xc3"},                                    // cut short at the end
        {"\xc3(", "\\xc3("},                                  // cut short by another character
        {"\xc0\xaf", "\\xc0\\xaf"},                           // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                  // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},         // beyond U+10FFFF
        {"\x80plain", "\\x80plain"},                          // a lone continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(visibleText(c.bytes), c.shown) << c.shown;
}

TEST(VisibleTextTest, OnlyValidUtf8IsUtf8) {
    struct Case {
        std::string bytes;
        bool utf8;
    };
    const std::vector<Case> cases = {
        {"", true},          {"/home/ana", true},     {"Café 日本 🚲", true},     {"a\nb\x01", true},
        {"data\xff\xfe", false}, {"\xc3", false},        {"\xc0\xaf", false},       {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false}, {"\x80", false},
    };
    // The failing input is shown through visibleText, so the message itself stays on one line.
    for (const auto& c : cases) EXPECT_EQ(isUtf8(c.bytes), c.utf8) << visibleText(c.bytes);
}

TEST(VisibleTextTest, APathIsEscapedByItsBytes) {
    EXPECT_EQ(visiblePath(std::filesystem::path("/tmp/x\xff\n/positions.json")), "/tmp/x\\xff\\n/positions.json");
}

}  // namespace
