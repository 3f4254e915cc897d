// Reading request lines from a descriptor and writing whole output lines to
// one, through real pipes.

#include "Tarnwick/Output.h"
#include "Tarnwick/RequestLoop.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace tarnwick;

namespace {

// Owns both ends of a pipe. closeWrite sets the write end to -1, so no end is closed twice.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        // O_CLOEXEC keeps the descriptors from being inherited by any program started meanwhile.
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        // The write end is closed first; the read end is closed only if it was opened.
        closeWrite();
        if (read >= 0) ::close(read);
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

// Feeds `input` from a thread (it may exceed the pipe's capacity) and reads
// every line with a LineReader.
std::vector<std::string> readAllLines(const std::string& input) {
    Pipe pipe;
    // Writing runs on its own thread because a pipe holds only a limited amount. Writing all input
    // before reading would block once the pipe filled.
    std::thread feeder([&] {
        std::string_view rest = input;
        while (!rest.empty()) {
            // At most 7000 bytes per write, so lines cross write boundaries and the reader must
            // join the pieces.
            const ssize_t n = ::write(pipe.write, rest.data(), std::min<std::size_t>(rest.size(), 7000));
            // On a failed or empty write the thread stops, but it still closes the write end
            // below, so the reader is not left waiting.
            if (n <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        // Closing the write end is what makes readLine return nullopt after the last line; without
        // it the loop below would block forever.
        pipe.closeWrite();
    });
    LineReader reader(pipe.read);
    std::vector<std::string> lines;
    while (auto line = reader.readLine()) lines.push_back(std::move(*line));
    feeder.join();
    return lines;
}

std::string readEverything(int fd) {
    std::string all;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // n is 0 at end of input and negative on error; both end the read.
        if (n <= 0) return all;
        all.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

TEST(LineReader, SplitsLinesAsTheProtocolSays) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string input;
        std::vector<std::string> lines;
    };
    // Only \n ends a line, and a single \r directly before it is removed, so other carriage
    // returns stay. A last line without \n still counts, but empty input gives no lines. Each
    // invalid UTF-8 sequence, including the cut-off \xE2\x82, becomes one U+FFFD. "a\xFF" "b" is
    // written as two literals because \xFFb would be read as one hex escape.
    const std::vector<Case> cases = {
        {"no input", "", {}},
        {"line feed", "a\nb\n", {"a", "b"}},
        {"carriage return and line feed", "a\r\nb\r\n", {"a", "b"}},
        {"last line without line feed", "a\nb", {"a", "b"}},
        {"empty lines are lines", "\n\r\n\n", {"", "", ""}},
        {"spaces stay", "  {} \t\n", {"  {} \t"}},
        {"lone carriage returns stay", "a\rb\r\r\n\r", {"a\rb\r", "\r"}},
        {"invalid UTF-8 becomes U+FFFD", "a\xFF" "b\xC3(\xE2\x82\n", {"a" + replacement + "b" + replacement + "(" + replacement}},
        {"valid UTF-8 untouched", "Süd · → …\n", {"Süd · → …"}},
        {"NUL byte kept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readAllLines(c.input), c.lines);
    }
}

TEST(LineReader, LinesMayBeOfAnyLength) {
    // Over 3 MiB, longer than any one read, so a line must grow across many reads; the last copy
    // has no line end.
    const std::string longLine(3 * 1024 * 1024 + 17, 'x');
    const auto lines = readAllLines("short\n" + longLine + "\r\n" + longLine);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "short");
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2], longLine);

    // Many short lines in one read come out one by one.
    std::string many;
    for (int i = 0; i < 20000; ++i) many += std::to_string(i) + "\n";
    const auto numbered = readAllLines(many);
    ASSERT_EQ(numbered.size(), 20000u);
    EXPECT_EQ(numbered[19999], "19999");
}

TEST(LineReader, ReadErrorEndsTheInput) {
    // -1 is not an open descriptor, so the read fails; a failure ends the input just as end of
    // file does.
    LineReader reader(-1);
    EXPECT_EQ(reader.readLine(), std::nullopt);
}

TEST(LineWriter, LinesFromManyThreadsNeverInterleave) {
    Pipe pipe;
    std::string received;
    // The reader starts before any writer, because each 100000-byte line fills the pipe and
    // writers block until it is drained.
    std::thread reader([&] { received = readEverything(pipe.read); });

    constexpr int threads = 4, linesPerThread = 25;
    {
        // The writer lives only in this block, so every line has been written before the write end
        // is closed below.
        LineWriter writer(pipe.write);
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t) {
            writers.emplace_back([&writer, t] {
                // Longer than a pipe's buffer, so each line needs several writes.
                const std::string line(100000 + t, static_cast<char>('a' + t));
                for (int i = 0; i < linesPerThread; ++i) writer.writeLine(line);
            });
        }
        for (auto& w : writers) w.join();
    }
    // Closing the write end lets readEverything see end of input and return.
    pipe.closeWrite();
    reader.join();

    std::vector<int> counts(threads, 0);
    std::size_t at = 0;
    while (at < received.size()) {
        const auto feed = received.find('\n', at);
        ASSERT_NE(feed, std::string::npos);
        const std::string_view line(received.data() + at, feed - at);
        // The first letter names the thread the line came from.
        const int t = line.front() - 'a';
        ASSERT_TRUE(t >= 0 && t < threads);
        EXPECT_EQ(line.size(), 100000u + t);
        // Every byte must equal the first, or lines from two threads were interleaved.
        EXPECT_EQ(line.find_first_not_of(line.front()), std::string_view::npos);
        ++counts[t];
        at = feed + 1;
    }
    // Each thread's 25 lines arrive whole, with none lost.
    EXPECT_EQ(counts, std::vector<int>(threads, linesPerThread));
}

TEST(LineWriter, EmitWritesEncodableResponsesAndDropsTheRest) {
    Pipe pipe;
    {
        LineWriter writer(pipe.write);
        BridgeResponse node;
        node.event = BridgeEvent::node;
        node.node = NodeValue{};
        // A NaN voltage makes this response unencodable, so emit writes nothing for it.
        node.node->voltage = std::numeric_limits<float>::quiet_NaN();
        writer.emit(node);

        BridgeResponse status;
        status.event = BridgeEvent::status;
        status.status = "Connected · nodes loaded";
        writer.emit(status);
    }
    pipe.closeWrite();
    // Only the status line arrives, with its keys sorted, protocolVersion 1 added and the middle
    // dot written unescaped.
    EXPECT_EQ(readEverything(pipe.read),
              "{\"event\":\"status\",\"protocolVersion\":1,\"status\":\"Connected · nodes loaded\"}\n");
}
