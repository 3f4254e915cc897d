// The real Tarnwick binary, run as a child process with pipes.

#include "Tarnwick/BridgeLines.h"
#include "Tarnwick/tests/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using tarnwick::BridgeEvent;
using tarnwick::BridgeResponse;
using tarnwick::decodeJsonLine;
using tarnwick::testing::ChildProcess;

namespace {

// Used for every line read and every wait for exit, so a hung bridge fails the test instead of
// blocking it.
constexpr auto timeout = 10s;
// Expected lines are compared byte for byte, with keys in alphabetical order as the bridge writes
// them.
constexpr const char* readyLine = R"({"event":"ready","protocolVersion":1,"status":"Corvane Tarnwick 1"})";
// Upper case because replies write the UUID that way; requests in these tests send it in lower
// case.
constexpr const char* knownID = "0F8FAD5B-D9CB-469F-A165-70867728950E";

std::string disconnectRequest(const std::string& id = knownID) {
    return R"({"command":"disconnect","protocolVersion":1,"requestID":")" + id + R"("})";
}

std::string disconnectedReply(const std::string& id = knownID) {
    return R"({"event":"disconnected","protocolVersion":1,"requestID":")" + id + R"(","status":"Disconnected"})";
}

// The most memory the process has held at once so far (VmHWM), in kB.
std::optional<long> peakMemoryKilobytes(pid_t pid) {
    // For "VmHWM:    5120 kB", substr(6) leaves "    5120 kB" and std::stol skips the spaces and
    // stops at the next one, giving 5120; without the file or the line the result is nullopt.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return std::nullopt;
}

// Closing standard input makes the bridge reach the end of its input, do its closing disconnect
// and exit, so every line it will ever write can be read until end of file.
std::vector<std::string> serve(std::string_view input) {
    ChildProcess bridge({TARNWICK_EXECUTABLE, "serve", "--jsonl"});
    EXPECT_TRUE(bridge.write(input));
    bridge.closeInput();
    auto lines = bridge.readRemainingLines(timeout);
    // Output left after the last line feed means a line was cut short.
    EXPECT_EQ(bridge.pendingOutput(), "") << "output must end with a line feed";
    EXPECT_EQ(bridge.errorOutput(), "");
    EXPECT_EQ(bridge.waitForExit(timeout), 0);
    return lines;
}

// Checks the closing disconnect that the bridge makes itself at the end of its
// input, and returns its requestID.
std::string expectClosingDisconnect(const std::string& line) {
    // The ID is not known beforehand, so it is taken from the reply and the whole line is then
    // rebuilt and compared, which checks its exact form as well.
    const auto response = decodeJsonLine<BridgeResponse>(line);
    EXPECT_EQ(response.event, BridgeEvent::disconnected);
    EXPECT_EQ(response.status, "Disconnected");
    EXPECT_TRUE(response.requestID.has_value());
    const std::string id = response.requestID ? response.requestID->toString() : "";
    EXPECT_EQ(line, disconnectedReply(id));
    return id;
}

}  // namespace

TEST(BridgeProcess, WrongCommandLinePrintsUsageAndExits64) {
    // Nine command lines that differ from the accepted one by count, order, case, a trailing space
    // or an empty argument.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"serve"},
        {"--jsonl"},
        {"--jsonl", "serve"},
        {"serve", "--jsonl", "extra"},
        {"SERVE", "--jsonl"},
        {"serve", "--JSONL"},
        {"serve", "--jsonl "},
        {"serve", ""},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> argv{TARNWICK_EXECUTABLE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string shown;
        // Brackets make empty and space-padded arguments visible in a failure trace.
        for (const auto& a : arguments) shown += "[" + a + "]";
        SCOPED_TRACE(shown);

        ChildProcess bridge(argv);
        bridge.closeInput();
        // Standard output must stay empty: the ready line is not written before the command line
        // is checked.
        EXPECT_EQ(bridge.waitForExit(timeout), 64);
        EXPECT_EQ(bridge.errorOutput(), "Usage: Tarnwick serve --jsonl\n");
        EXPECT_EQ(bridge.pendingOutput(), "");
    }
}

TEST(BridgeProcess, InputClosedAtOnceWritesReadyThenDisconnectedWithFreshIDAndExits0) {
    // With no input the bridge writes only the ready line and its own closing disconnect.
    const auto first = serve("");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], readyLine);
    const auto firstID = expectClosingDisconnect(first[1]);

    // A second run shows the closing disconnect's requestID is made fresh on each start.
    const auto second = serve("");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(expectClosingDisconnect(second[1]), firstID);
}

TEST(BridgeProcess, ReadyComesBeforeAnyInputIsSent) {
    ChildProcess bridge({TARNWICK_EXECUTABLE, "serve", "--jsonl"});
    // Read before anything is written, so the ready line cannot be a reaction to input.
    EXPECT_EQ(bridge.readLine(timeout), readyLine);
    EXPECT_TRUE(bridge.write(disconnectRequest() + "\n"));
    EXPECT_EQ(bridge.readLine(timeout), disconnectedReply());
    bridge.closeInput();
    // Only the closing disconnect is left after the explicit one was answered.
    ASSERT_EQ(bridge.readRemainingLines(timeout).size(), 1u);
    EXPECT_EQ(bridge.waitForExit(timeout), 0);
}

// Every undecodable line gets one error line without requestID, and the request
// after it is served normally.
TEST(BridgeProcess, UndecodableLinesGetOneErrorWithoutRequestIDAndServingGoesOn) {
    // Settings lacking region and overrideFrequency; the two settings cases below add one or both
    // to it.
    const std::string settingsWithout =
        R"("usePreset":true,"modemPreset":"longFast","hopLimit":3,"channelNum":0,"txEnabled":true,)"
        R"("txPower":0,"rxBoostedGain":false,"overrideDutyCycle":false)";
    // The requestID in lower case, which the bridge still accepts, as the disconnect replies show.
    const std::string head = R"("protocolVersion":1,"requestID":"0f8fad5b-d9cb-469f-a165-70867728950e")";
    // The nesting case puts 64 arrays inside the top object, 65 levels in all, one beyond the
    // limit of 64.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty line", ""},
        {"only spaces", "   "},
        {"not JSON", "hello"},
        {"array", "[1,2]"},
        {"string", R"("disconnect")"},
        {"trailing text", "{" + head + R"(,"command":"disconnect"} x)"},
        {"two objects", "{" + head + R"(,"command":"disconnect"}{})"},
        {"missing requestID", R"({"protocolVersion":1,"command":"disconnect"})"},
        {"missing protocolVersion", R"({"requestID":"0f8fad5b-d9cb-469f-a165-70867728950e","command":"disconnect"})"},
        {"missing command", "{" + head + "}"},
        {"null requestID", R"({"protocolVersion":1,"requestID":null,"command":"disconnect"})"},
        {"null command", "{" + head + R"(,"command":null})"},
        {"protocolVersion as text", R"({"protocolVersion":"1","requestID":"0f8fad5b-d9cb-469f-a165-70867728950e","command":"disconnect"})"},
        {"protocolVersion with fraction", R"({"protocolVersion":1.0,"requestID":"0f8fad5b-d9cb-469f-a165-70867728950e","command":"disconnect"})"},
        {"bad UUID", R"({"protocolVersion":1,"requestID":"0f8fad5b-d9cb-469f-a165-70867728950","command":"disconnect"})"},
        {"UUID without hyphens", R"({"protocolVersion":1,"requestID":"0f8fad5bd9cb469fa16570867728950e1234","command":"disconnect"})"},
        {"unknown command", "{" + head + R"(,"command":"reboot"})"},
        {"command in capitals", "{" + head + R"(,"command":"Disconnect"})"},
        {"recipient -1", "{" + head + R"(,"command":"sendText","text":"hi","recipient":-1})"},
        {"recipient 4294967296", "{" + head + R"(,"command":"sendText","text":"hi","recipient":4294967296})"},
        {"recipient 1.5", "{" + head + R"(,"command":"sendText","text":"hi","recipient":1.5})"},
        {"recipient as text", "{" + head + R"(,"command":"sendText","text":"hi","recipient":"5"})"},
        {"channel 1e2", "{" + head + R"(,"command":"sendText","text":"hi","channel":1e2})"},
        {"text as number", "{" + head + R"(,"command":"sendText","text":5})"},
        {"settings missing a key",
         "{" + head + R"(,"command":"applyRadioSettings","settings":{"region":"eu868",)" + settingsWithout + "}}"},
        {"region EU868",
         "{" + head + R"(,"command":"applyRadioSettings","settings":{"overrideFrequency":0,"region":"EU868",)" +
             settingsWithout + "}}"},
        {"non-ASCII outside a string", "\xC3\xA9"},
        {"invalid UTF-8 outside a string", "{" + head + ",\xFF\"command\":\"disconnect\"}"},
        {"NUL byte after the object", "{" + head + R"(,"command":"disconnect"})" + std::string(1, '\0') + "junk"},
        {"nested beyond 64 levels", "{" + head + R"(,"command":"disconnect","x":)" + std::string(64, '[') +
                                        std::string(64, ']') + "}"},
    };

    std::string input;
    // A valid disconnect after each bad line shows the bridge keeps serving after every refusal.
    for (const auto& [name, line] : cases) input += line + "\n" + disconnectRequest() + "\n";
    const auto lines = serve(input);

    // The ready line, an error and a reply for each case, and the closing disconnect.
    ASSERT_EQ(lines.size(), 2 * cases.size() + 2);
    EXPECT_EQ(lines.front(), readyLine);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        const auto& errorLine = lines[1 + 2 * i];
        const auto response = decodeJsonLine<BridgeResponse>(errorLine);
        EXPECT_EQ(response.event, BridgeEvent::error);
        EXPECT_FALSE(response.requestID.has_value());
        ASSERT_TRUE(response.error.has_value());
        EXPECT_TRUE(response.error->starts_with("Invalid bridge request: ")) << *response.error;
        // Only protocolVersion, event and error.
        EXPECT_EQ(jsonwire::parse(errorLine).size(), 3u) << errorLine;
        EXPECT_EQ(lines[2 + 2 * i], disconnectedReply());
    }
    expectClosingDisconnect(lines.back());
}

// A line of nothing but brackets is refused before the parser builds any of
// it: the bridge's memory grows by about the line's own size, not by a
// hundred times that.
TEST(BridgeProcess, ADeeplyNestedLineIsRefusedWithinAFewMegabytes) {
    ChildProcess bridge({TARNWICK_EXECUTABLE, "serve", "--jsonl"});
    ASSERT_EQ(bridge.readLine(timeout), readyLine);
    // Measured after the ready line, so start-up memory is not counted against the line.
    const auto before = peakMemoryKilobytes(bridge.pid());
    ASSERT_TRUE(before);

    // 5 MiB of '[' with no closing bracket; the bound below is 6 × 5120 = 30720 kB.
    constexpr std::size_t lineBytes = 5 * 1024 * 1024;
    ASSERT_TRUE(bridge.write(std::string(lineBytes, '[') + "\n" + disconnectRequest() + "\n"));
    const auto refusal = bridge.readLine(timeout);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, R"({"error":"Invalid bridge request: The text nests arrays and objects deeper than 64 )"
                        R"(levels.","event":"error","protocolVersion":1})");
    EXPECT_EQ(bridge.readLine(timeout), disconnectedReply());
    const auto after = peakMemoryKilobytes(bridge.pid());
    ASSERT_TRUE(after);
    // The line is held while it is read and checked (twice, as it is
    // repaired as UTF-8), and the sanitizer keeps what was freed for a while.
    EXPECT_LT(*after - *before, long(6 * lineBytes / 1024)) << "kB more at the peak";

    bridge.closeInput();
    // Only the closing disconnect is left.
    EXPECT_EQ(bridge.readRemainingLines(timeout).size(), 1u);
    EXPECT_EQ(bridge.waitForExit(timeout), 0);
}

TEST(BridgeProcess, DecodableVariantsAreServed) {
    // Every variant uses the lower-case ID, so each reply matching the upper-case knownID shows
    // the bridge rewrites its case.
    const std::string lower = "0f8fad5b-d9cb-469f-a165-70867728950e";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"keys in another order", R"({"requestID":")" + lower + R"(","command":"disconnect","protocolVersion":1})"},
        {"extra keys", R"({"protocolVersion":1,"requestID":")" + lower +
                           R"(","command":"disconnect","future":{"a":[1,2]},"port":"\/dev\/x"})"},
        {"spaces around the object", "  " + disconnectRequest(lower) + "\t "},
        {"null optional keys", R"({"protocolVersion":1,"requestID":")" + lower +
                                   R"(","command":"disconnect","recipient":null,"settings":null,"port":null})"},
        {"CR LF line end", disconnectRequest(lower) + "\r"},
        {"invalid UTF-8 inside a string", R"({"protocolVersion":1,"requestID":")" + lower +
                                              "\",\"command\":\"disconnect\",\"text\":\"a\xC3\x28z\"}"},
        {"long line", R"({"protocolVersion":1,"requestID":")" + lower + R"(","command":"disconnect","text":")" +
                          std::string(1 << 20, 'x') + R"("})"},
    };
    std::string input;
    for (const auto& [name, line] : cases) input += line + "\n";
    // The last line has no line feed and is still served.
    input += disconnectRequest("11111111-2222-3333-4444-555555555555");

    const auto lines = serve(input);
    // The ready line, one reply for each case, the reply to the last line without line feed, and
    // the closing disconnect.
    ASSERT_EQ(lines.size(), cases.size() + 3);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        // The reply carries the same UUID, written in upper case.
        EXPECT_EQ(lines[1 + i], disconnectedReply());
    }
    EXPECT_EQ(lines[cases.size() + 1], disconnectedReply("11111111-2222-3333-4444-555555555555"));
    expectClosingDisconnect(lines.back());
}

TEST(BridgeProcess, OtherProtocolVersionGetsErrorReplyWithRequestID) {
    // Versions above, below and far from 1, the last the largest signed 64-bit value; each is
    // echoed in the error text exactly as sent.
    for (const char* version : {"2", "0", "-1", "9223372036854775807"}) {
        SCOPED_TRACE(version);
        const auto lines = serve(R"({"protocolVersion":)" + std::string(version) +
                                 R"(,"requestID":"0f8fad5b-d9cb-469f-a165-70867728950e","command":"disconnect"})" +
                                 "\n");
        // The ready line, the error for the request, and the closing disconnect.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], R"({"error":"Unsupported protocol version )" + std::string(version) +
                                R"(. This bridge supports version 1.","event":"error","protocolVersion":1,"requestID":")" +
                                knownID + R"("})");
    }
}
