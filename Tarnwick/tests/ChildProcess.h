#pragma once

// A program run as a child process with pipes on its standard input, output
// and error, for tests that drive the real bridge binary.
//
//   ChildProcess bridge({TARNWICK_EXECUTABLE, "serve", "--jsonl"});
//   bridge.write(requestLine + "\n");
//   auto reply = bridge.readLine(2s);      // one stdout line, without "\n"
//   bridge.closeInput();
//   auto code = bridge.waitForExit(5s);   // exit code
//
// Standard error is collected while waiting on anything, so the child can never
// block on a full pipe. The destructor kills a child that still runs (by its
// pid) and reaps it.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::testing {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Writes all bytes to the child's standard input, reading its output
    // meanwhile. False when the child no longer reads.
    bool write(std::string_view bytes);
    void closeInput();

    // The next line of standard output without its line feed; absent on time-out
    // or when the output ended first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Every line still to come on standard output until it closes.
    std::vector<std::string> readRemainingLines(std::chrono::milliseconds timeout);
    // Bytes of standard output received but not yet returned as lines.
    const std::string& pendingOutput() const { return output_; }
    const std::string& errorOutput() const { return error_; }

    // The exit code, once the child has exited and both output pipes are closed.
    // Absent on time-out or when a signal ended the child.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

private:
    // Waits up to `timeout` for one event on the output pipes (or the input pipe
    // when `writable` is set) and drains what arrived. False on time-out.
    bool pump(std::chrono::milliseconds timeout, bool writable = false);
    std::optional<std::string> takeLine();

    pid_t pid_ = -1;
    int input_ = -1;
    int outputPipe_ = -1;
    int errorPipe_ = -1;
    std::string output_;
    std::string error_;
    std::optional<int> status_;
};

}  // namespace tarnwick::testing
