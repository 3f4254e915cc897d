#include "Valdrun/platform/TerminationSignals.h"

#include "Valdrun/platform/ProcessEnd.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace valdrun {

namespace {

constexpr std::array<int, 3> handled = {SIGTERM, SIGHUP, SIGINT};

// A handler can reach nothing but what is global: the pipe's write end, -1
// while no instance exists.
std::atomic<int> writeEndForHandler{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void handle(int number) {
    // Only async-signal-safe calls here. A full pipe drops the byte: the
    // quit it asks for is already on its way.
    const int savedErrno = errno;
    // Quitting begins now, not once the event loop gets to the byte: what
    // it handles before then (a later start asking for a window) already
    // meets a copy that is ending.
    beginQuitting();
    const int fd = writeEndForHandler.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

[[noreturn]] void throwErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (writeEndForHandler.load() >= 0) throw std::logic_error("The termination signals are already handled.");
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) throwErrno("Could not make a pipe for signals");
    readEnd_.reset(ends[0]);
    writeEnd_.reset(ends[1]);

    notifier_ = new QSocketNotifier(readEnd_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    writeEndForHandler.store(writeEnd_.get());
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls elsewhere in the process go on as if nothing
    // had happened.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i) {
        if (::sigaction(handled[i], &action, &former_[i]) != 0) {
            const int error = errno;
            for (std::size_t j = 0; j < i; ++j) ::sigaction(handled[j], &former_[j], nullptr);
            writeEndForHandler.store(-1);
            throw std::system_error(error, std::generic_category(), "Could not handle a termination signal");
        }
    }
}

TerminationSignals::~TerminationSignals() {
    for (std::size_t i = 0; i < handled.size(); ++i) ::sigaction(handled[i], &former_[i], nullptr);
    writeEndForHandler.store(-1);
}

void TerminationSignals::readPending() {
    unsigned char numbers[64];
    for (;;) {
        const ssize_t n = ::read(readEnd_.get(), numbers, sizeof numbers);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // drained (EAGAIN)
        for (ssize_t i = 0; i < n; ++i) emit received(numbers[i]);
    }
}

}  // namespace valdrun
