#include "Tarnwick/SerialRadio.h"

#include "Tarnwick/RandomIdentifier.h"
#include "posix/UniqueFd.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>

#include <google/protobuf/stubs/logging.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

namespace tarnwick {

// ---------------------------------------------------------------- errors

SerialRadioError::SerialRadioError(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}

SerialRadioError SerialRadioError::openFailed(const std::string& systemMessage) {
    return {Kind::openFailed, "Could not open the radio: " + systemMessage};
}

SerialRadioError SerialRadioError::setupFailed(const std::string& systemMessage) {
    return {Kind::setupFailed, "Could not configure the serial connection: " + systemMessage};
}

SerialRadioError SerialRadioError::noRadio() {
    return {Kind::noRadio, "No supported Meshtastic USB radio was found."};
}

SerialRadioError SerialRadioError::notConnected() {
    return {Kind::notConnected, "The Meshtastic radio is not connected."};
}

SerialRadioError SerialRadioError::noResponse() {
    return {Kind::noResponse, "The selected device did not answer as a Meshtastic radio."};
}

// ---------------------------------------------------------------- helpers

namespace {

using asio::use_awaitable;

// Raw 8N1 at 115200 baud, modem lines ignored. On Linux the speed lives in
// c_cflag, so the flags are assigned before the speed is set.
void configureTerminal(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        throw SerialRadioError::setupFailed(std::strerror(errno));
    }
    ::cfmakeraw(&settings);
    settings.c_cflag = CS8 | CREAD | CLOCAL;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 1;
    if (::cfsetspeed(&settings, B115200) != 0) {
        throw SerialRadioError::setupFailed(std::strerror(errno));
    }
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        throw SerialRadioError::setupFailed(std::strerror(errno));
    }
}

// A timer on a clock that keeps counting while the computer sleeps.
posix::UniqueFd bootClockTimer() {
    const int fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    return posix::UniqueFd(fd);
}

// One expiry, `after` from now.
itimerspec onceAfter(std::chrono::nanoseconds after) {
    after = std::max(after, std::chrono::nanoseconds(1));  // 0 would disarm
    itimerspec expiry{};
    expiry.it_value.tv_sec = static_cast<time_t>(after.count() / 1'000'000'000);
    expiry.it_value.tv_nsec = static_cast<long>(after.count() % 1'000'000'000);
    return expiry;
}

std::vector<std::uint8_t> frameFor(const meshtastic::ToRadio& message) {
    std::string bytes;
    if (!message.SerializeToString(&bytes)) {
        throw std::runtime_error("The message for the radio could not be encoded.");
    }
    return MeshtasticFrameDecoder::encode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

enum class Answer { answered, noResponse, notConnected };

// What a wake that found nothing to read meant.
enum class EmptyWake { stale, bytesArrived, hungUp };

// Asks the port itself, right after its byte count said 0. Bytes can arrive
// in between (the poll also hands the reader what the terminal has taken but
// not yet passed on), and a hung-up terminal reports itself readable too; so
// a hang-up or an error counts only while there is still nothing to read.
EmptyWake whatTheEmptyWakeMeant(int fd) {
    pollfd state{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&state, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        return EmptyWake::hungUp;  // the port's state cannot be known
    }
    if ((state.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        int available = 0;
        const bool nothingToRead = ::ioctl(fd, FIONREAD, &available) != 0 || available <= 0;
        return nothingToRead ? EmptyWake::hungUp : EmptyWake::bytesArrived;
    }
    return (state.revents & POLLIN) != 0 ? EmptyWake::bytesArrived : EmptyWake::stale;
}

}  // namespace

// ---------------------------------------------------------------- connection

// Everything that belongs to one opened port. The reader and any suspended
// operation hold it, so bytes and errors of this port can only ever act on
// this connection, never on a later one.
struct SerialRadio::Connection {
    // The wait of connect for the radio's first answer: a timerfd on a clock
    // that keeps counting while the computer sleeps. The first outcome wins;
    // whoever sets it wakes the waiter by cancelling its wait.
    struct AnswerWait {
        asio::posix::stream_descriptor timer;
        std::optional<Answer> outcome;
    };

    Connection(const asio::any_io_executor& executor, int fd, int drainTimerFd, std::chrono::nanoseconds drainTimeout,
               FrameHandler frameHandler, LostHandler lostHandler, std::function<void()> emptyWakeHook)
        : port(executor, fd),
          onFrame(std::move(frameHandler)),
          onLost(std::move(lostHandler)),
          onEmptyWake(std::move(emptyWakeHook)),
          writeDone(executor, asio::steady_timer::time_point::max()),
          drainTimer(executor, drainTimerFd),
          drainTimeout(drainTimeout) {}

    void resolve(Answer answer) {
        if (answerWait && !answerWait->outcome) {
            answerWait->outcome = answer;
            asio::error_code ignored;
            answerWait->timer.cancel(ignored);
        }
    }

    void close() {
        if (!open) return;
        open = false;
        resolve(Answer::notConnected);
        asio::error_code ignored;
        port.close(ignored);
        drainTimer.close(ignored);
        decoder = {};
        writeDone.cancel();
    }

    // The connection ends on its own rather than by disconnect or a new
    // connect. Only one that connect has returned is reported: a connect that
    // still waits fails instead.
    void lose() {
        if (!open) return;
        close();
        if (established && onLost) {
            const LostHandler handler = std::exchange(onLost, nullptr);
            handler();
        }
    }

    // Waits until the port takes bytes again; false when it took none for
    // `drainTimeout`. `portError` is the error of the port's wait, which is
    // cancelled when the time runs out.
    asio::awaitable<bool> waitUntilWritable(asio::error_code& portError) {
        using namespace asio::experimental::awaitable_operators;
        const itimerspec expiry = onceAfter(drainTimeout);
        if (::timerfd_settime(drainTimer.native_handle(), 0, &expiry, nullptr) != 0) {
            throw std::system_error(errno, std::generic_category());
        }
        asio::error_code timerError;
        const auto first = co_await (
            port.async_wait(asio::posix::stream_descriptor::wait_write, asio::redirect_error(use_awaitable, portError)) ||
            drainTimer.async_wait(asio::posix::stream_descriptor::wait_read,
                                  asio::redirect_error(use_awaitable, timerError)));
        co_return first.index() == 0;
    }

    asio::posix::stream_descriptor port;
    FrameHandler onFrame;
    LostHandler onLost;
    std::function<void()> onEmptyWake;  // see setEmptyWakeHook
    // Set when connect returns the port.
    bool established = false;
    MeshtasticFrameDecoder decoder;
    std::unique_ptr<AnswerWait> answerWait;
    // One frame is written at a time, so frames of overlapping sends never
    // interleave on the wire. The timer never expires; it is cancelled to
    // wake the sends that wait for their turn.
    bool writing = false;
    asio::steady_timer writeDone;
    // Bounds each wait for a full output buffer to drain.
    asio::posix::stream_descriptor drainTimer;
    std::chrono::nanoseconds drainTimeout;
    bool open = true;
};

// ---------------------------------------------------------------- link

SerialRadio::SerialRadio(asio::any_io_executor executor, std::chrono::nanoseconds handshakeTimeout,
                         std::chrono::nanoseconds drainTimeout)
    : executor_(std::move(executor)), handshakeTimeout_(handshakeTimeout), drainTimeout_(drainTimeout) {}

SerialRadio::~SerialRadio() { disconnect(); }

asio::awaitable<std::string> SerialRadio::connect(std::optional<std::string> port, FrameHandler onFrame,
                                                  LostHandler onLost) {
    disconnect();

    // The system calls see a path only up to its first NUL, so a path with
    // one inside would name some other file; no file has that exact path.
    struct stat status {};
    if (!port || port->empty() || port->find('\0') != std::string::npos || ::stat(port->c_str(), &status) != 0) {
        throw SerialRadioError::noRadio();
    }
    posix::UniqueFd fd(::open(port->c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        throw SerialRadioError::openFailed(std::strerror(errno));
    }
    configureTerminal(fd.get());

    posix::UniqueFd timer = bootClockTimer();
    posix::UniqueFd drainTimer = bootClockTimer();

    auto connection = std::make_shared<Connection>(executor_, fd.release(), drainTimer.release(), drainTimeout_,
                                                   std::move(onFrame), std::move(onLost), emptyWakeHook_);
    // The wait exists before the first byte can be read, so an answer that
    // comes quickly is never missed.
    connection->answerWait.reset(new Connection::AnswerWait{{executor_, timer.release()}, std::nullopt});
    connection_ = connection;
    asio::co_spawn(executor_, readLoop(connection), asio::detached);

    meshtastic::ToRadio hello;
    hello.set_want_config_id(randomNonZeroIdentifier());
    try {
        co_await write(connection, std::move(hello));
    } catch (...) {
        connection->answerWait.reset();  // its timer is released now, not with the reader
        close(connection);
        throw;
    }

    auto& wait = *connection->answerWait;
    if (!wait.outcome) {
        const itimerspec expiry = onceAfter(handshakeTimeout_);
        if (::timerfd_settime(wait.timer.native_handle(), 0, &expiry, nullptr) != 0) {
            const int error = errno;
            close(connection);
            throw std::system_error(error, std::generic_category());
        }
        asio::error_code ec;
        co_await wait.timer.async_wait(asio::posix::stream_descriptor::wait_read,
                                       asio::redirect_error(use_awaitable, ec));
        if (!wait.outcome) {
            wait.outcome = ec ? Answer::notConnected : Answer::noResponse;
        }
    }
    const Answer answer = *wait.outcome;
    connection->answerWait.reset();

    switch (answer) {
    case Answer::answered:
        // The answer may be followed at once by a read error that closed the
        // port before this wait resumed; that connect has failed.
        if (connection->open) {
            connection->established = true;
            co_return *port;
        }
        break;
    case Answer::noResponse:
        close(connection);
        throw SerialRadioError::noResponse();
    case Answer::notConnected:
        break;
    }
    close(connection);
    throw SerialRadioError::notConnected();
}

asio::awaitable<void> SerialRadio::send(meshtastic::ToRadio message) {
    auto connection = openConnection();
    if (!connection) {
        throw SerialRadioError::notConnected();
    }
    co_await write(std::move(connection), std::move(message));
}

void SerialRadio::disconnect() {
    if (auto connection = std::exchange(connection_, nullptr)) {
        connection->close();
    }
}

void SerialRadio::setEmptyWakeHook(std::function<void()> hook) { emptyWakeHook_ = std::move(hook); }

std::shared_ptr<SerialRadio::Connection> SerialRadio::openConnection() {
    if (connection_ && !connection_->open) {
        connection_.reset();
    }
    return connection_;
}

void SerialRadio::close(const std::shared_ptr<Connection>& connection) {
    if (connection_ == connection) {
        connection_.reset();
    }
    connection->close();
}

asio::awaitable<void> SerialRadio::write(std::shared_ptr<Connection> connection, meshtastic::ToRadio message) {
    const std::vector<std::uint8_t> frame = frameFor(message);

    asio::error_code ec;
    while (connection->writing && connection->open) {
        co_await connection->writeDone.async_wait(asio::redirect_error(use_awaitable, ec));
    }
    if (!connection->open) {
        throw SerialRadioError::notConnected();
    }
    connection->writing = true;
    struct TurnEnds {
        Connection& connection;
        ~TurnEnds() {
            connection.writing = false;
            connection.writeDone.cancel();
        }
    } turnEnds{*connection};

    std::size_t written = 0;
    while (written < frame.size()) {
        if (!connection->open) {
            throw SerialRadioError::notConnected();
        }
        const ssize_t n = ::write(connection->port.native_handle(), frame.data() + written, frame.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            throw std::system_error(errno, std::generic_category());
        }
        // The port's output buffer is full: wait until it drains, but not for
        // ever, or a radio that stays attached and no longer reads would hold
        // this write, and the request behind it, for good.
        const bool drained = co_await connection->waitUntilWritable(ec);
        if (!connection->open) {
            throw SerialRadioError::notConnected();
        }
        if (!drained) {
            // Some of the frame may be on the wire, and the radio would take
            // the next bytes as its rest; the next connect starts clean.
            connection->lose();
            throw std::system_error(EAGAIN, std::generic_category());
        }
        if (ec) {
            throw std::system_error(ec);
        }
    }
}

asio::awaitable<void> SerialRadio::readLoop(std::shared_ptr<Connection> connection) {
    try {
        std::vector<std::uint8_t> chunk;
        bool woken = false;
        while (connection->open) {
            const int fd = connection->port.native_handle();
            int available = 0;
            if (::ioctl(fd, FIONREAD, &available) != 0) {
                break;
            }
            if (available <= 0) {
                // Readable with nothing to read is how a hung-up tty or an
                // unplugged radio looks; waiting again would never end. A
                // wake can also be stale, though: readiness seen while a frame
                // was being handed on is reported after the loop has read
                // those bytes and waits again. And bytes can arrive just after
                // the count. Only the port's own state tells these apart. Each
                // wake is asked about once, so a port that keeps reporting
                // bytes it does not have cannot make the loop spin.
                if (woken) {
                    woken = false;
                    if (connection->onEmptyWake) {
                        connection->onEmptyWake();
                    }
                    const EmptyWake wake = whatTheEmptyWakeMeant(fd);
                    if (wake == EmptyWake::hungUp) {
                        break;
                    }
                    if (wake == EmptyWake::bytesArrived) {
                        continue;  // count again
                    }
                }
                asio::error_code ec;
                co_await connection->port.async_wait(asio::posix::stream_descriptor::wait_read,
                                                     asio::redirect_error(use_awaitable, ec));
                if (ec) {
                    break;
                }
                woken = true;
                continue;
            }
            woken = false;
            chunk.resize(static_cast<std::size_t>(available));
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                break;
            }
            if (n > 0) {
                // Bytes that arrive while a frame is being handed on raise no
                // new readiness edge; the loop asks FIONREAD again before it
                // waits, so they are not left behind.
                co_await deliver(connection, std::span(chunk).first(static_cast<std::size_t>(n)));
            }
        }
    } catch (...) {
        // A throwing frame handler ends the connection like a read error.
    }
    // Ended by a read error or a hang-up, unless disconnect closed it first.
    connection->lose();
}

asio::awaitable<void> SerialRadio::deliver(std::shared_ptr<Connection> connection,
                                           std::span<const std::uint8_t> chunk) {
    const auto payloads = connection->decoder.append(chunk);
    for (const auto& payload : payloads) {
        meshtastic::FromRadio message;
        bool parsed = false;
        {
            // A frame that is no FromRadio is dropped without a trace; the
            // runtime would otherwise log e.g. bad UTF-8 in a name.
            const google::protobuf::LogSilencer quiet;
            parsed = message.ParseFromArray(payload.data(), static_cast<int>(payload.size()));
        }
        if (!parsed) {
            continue;  // later frames are unaffected
        }
        if (!connection->open) {
            co_return;
        }
        connection->resolve(Answer::answered);
        if (connection->onFrame) {
            co_await connection->onFrame(std::move(message));
        }
    }
}

}  // namespace tarnwick
