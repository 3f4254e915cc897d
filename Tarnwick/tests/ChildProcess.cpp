/*
 * Runs a program under posix_spawn with its standard input, output and error on pipes, and lets a
 * test write to it and read its output as lines within deadlines. Every wait goes through pump,
 * which polls the open pipes, appends what arrives to output_ or error_, and closes a pipe at end
 * of file, so both streams keep draining. waitForExit reaps the child only after both output pipes
 * have closed, and caches the status for the destructor.
 */
#include "Tarnwick/tests/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tarnwick::testing {

namespace {

using Clock = std::chrono::steady_clock;

// After the call fd is -1, so closing the same field twice does nothing.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Clamped to zero, so a deadline already passed makes poll return at once rather than receive a
// negative, endless timeout.
std::chrono::milliseconds remaining(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    // Writing to a child that has exited must fail with EPIPE, not end the test.
    ::signal(SIGPIPE, SIG_IGN);

    // Every end is close-on-exec; only the dup2 copies on the child's standard descriptors survive
    // exec.
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) fail("pipe2");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    // The child starts with default signal handling, SIGPIPE included.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const int result = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    input_ = in[1];
    // Only our end of the pipe: write() then never blocks, and output keeps
    // being drained while a long input is fed.
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    outputPipe_ = out[0];
    errorPipe_ = err[0];
    // posix_spawn returns its error instead of setting errno, and fail reads errno.
    if (result != 0) {
        errno = result;
        fail("posix_spawn");
    }
}

ChildProcess::~ChildProcess() {
    closeInput();
    closeFd(outputPipe_);
    closeFd(errorPipe_);
    // Handles a child that waitForExit has not reaped: WNOHANG reaps one that already exited, and
    // one still running is killed and then waited for.
    if (pid_ > 0 && !status_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
}

// True once every byte is written; false when input_ is closed or the child has closed its end
// (EPIPE).
bool ChildProcess::write(std::string_view bytes) {
    while (!bytes.empty()) {
        if (input_ < 0) return false;
        const ssize_t written = ::write(input_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EPIPE) {
            return false;
        } else if (written < 0 && errno != EINTR && errno != EAGAIN) {
            fail("write");
        }
        // After a partial write, EINTR or a full pipe, pump waits up to 100 ms for room or for
        // child output and drains it, so a child that writes while we feed it cannot deadlock with
        // us.
        if (!bytes.empty()) pump(std::chrono::milliseconds(100), true);
    }
    return true;
}

void ChildProcess::closeInput() { closeFd(input_); }

// Cuts the first complete line off output_ without its line feed; a trailing partial line stays
// buffered.
std::optional<std::string> ChildProcess::takeLine() {
    const auto feed = output_.find('\n');
    if (feed == std::string::npos) return std::nullopt;
    std::string line = output_.substr(0, feed);
    output_.erase(0, feed + 1);
    return line;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (auto line = takeLine()) return line;
        if (outputPipe_ < 0 || !pump(remaining(deadline))) return std::nullopt;
    }
}

std::vector<std::string> ChildProcess::readRemainingLines(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Lines are split off only after stdout closes or time runs out, so a time-out still returns
    // the lines received so far.
    while (outputPipe_ >= 0 && pump(remaining(deadline))) {
    }
    std::vector<std::string> lines;
    while (auto line = takeLine()) lines.push_back(std::move(*line));
    return lines;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (outputPipe_ >= 0 || errorPipe_ >= 0) {
        if (!pump(remaining(deadline))) return std::nullopt;
    }
    // Polls waitpid every millisecond so the deadline still holds; the cached status stops later
    // calls and the destructor from waiting again.
    while (!status_) {
        int status = 0;
        const pid_t result = ::waitpid(pid_, &status, WNOHANG);
        if (result == pid_) {
            status_ = status;
        } else if (remaining(deadline).count() == 0) {
            return std::nullopt;
        } else {
            ::usleep(1000);
        }
    }
    if (!WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
}

// True after any event or an interrupted poll, so callers loop and recompute their time left;
// false on time-out or when nothing is left to watch.
bool ChildProcess::pump(std::chrono::milliseconds timeout, bool writable) {
    pollfd descriptors[3];
    nfds_t count = 0;
    if (outputPipe_ >= 0) descriptors[count++] = {outputPipe_, POLLIN, 0};
    if (errorPipe_ >= 0) descriptors[count++] = {errorPipe_, POLLIN, 0};
    if (writable && input_ >= 0) descriptors[count++] = {input_, POLLOUT, 0};
    if (count == 0) return false;

    const int ready = ::poll(descriptors, count, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) return true;
    if (ready < 0) fail("poll");
    if (ready == 0) return false;

    char chunk[65536];
    for (nfds_t i = 0; i < count; ++i) {
        if (descriptors[i].fd == input_ || descriptors[i].revents == 0) continue;
        const ssize_t got = ::read(descriptors[i].fd, chunk, sizeof chunk);
        const bool isOutput = descriptors[i].fd == outputPipe_;
        if (got > 0) {
            (isOutput ? output_ : error_).append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            closeFd(isOutput ? outputPipe_ : errorPipe_);
        }
    }
    return true;
}

}  // namespace tarnwick::testing
