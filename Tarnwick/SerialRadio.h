#pragma once

// The bridge's one connection to the Meshtastic radio on a USB serial port.
//
// API (all operations must run on the link's executor, which the bridge keeps
// on a single thread; they run one at a time and interleave only where a
// coroutine suspends):
//
//   SerialRadio radio(executor);                 // hand-shake 8 s, drain 3 s
//   SerialRadio radio(executor, 200ms, 100ms);   // shorter time-outs for tests
//
//   std::string path = co_await radio.connect(port, onFrame, onLost);
//       Drops any earlier connection, opens and configures `port` (115200
//       baud, raw), writes a ToRadio with a random want_config_id and waits for
//       the first frame that decodes as a FromRadio. Returns `port` unchanged.
//       Throws SerialRadioError (noRadio, openFailed, setupFailed, noResponse,
//       notConnected) or the error of writing the handshake; a failed connect
//       never leaves a connection open. A port that fails before connect
//       returns fails the connect with notConnected.
//
//   co_await radio.send(toRadio);
//       Frames and writes one message, waiting while the port's output buffer
//       is full. Throws SerialRadioError::notConnected when closed,
//       PayloadTooLong when the message does not fit in one frame (nothing is
//       written), or std::system_error for a write error. A port that takes
//       no byte for the drain time-out (a radio that is still attached but
//       no longer reads) fails the write with EAGAIN and closes the
//       connection. The handshake of connect is written the same way.
//
//   radio.disconnect();
//       Closes the connection; a pending connect fails with notConnected.
//       Safe in every state, any number of times; never throws.
//
// Every FromRadio that decodes, the one that answers the handshake included,
// is handed to `onFrame` in stream order; the next one is handed over only
// after the previous call's awaitable has finished. The handler is kept alive
// while its awaitable runs. `onFrame` must not throw; if it does, the
// connection is closed.
//
// A connection that connect has returned and that then ends on its own calls
// `onLost` once, after it has closed: a read error or a port that hangs up
// or reports an error with nothing left to read (an unplugged radio, a
// hung-up tty; every frame read before it has been handed over by then), a
// throwing `onFrame`, or a write the radio stopped taking. A wake that finds
// nothing to read while the port reports only bytes to read, or nothing at
// all, leaves the connection up. Closing it with disconnect() or a new
// connect() calls nothing. `onLost` runs on the link's executor and must not
// throw. Later sends fail with notConnected. Frames and errors of one
// connection never reach a later one.

#include "Tarnwick/MeshtasticFrameDecoder.h"
#include "Tarnwick/proto/meshtastic.pb.h"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace tarnwick {

// A failure of the serial link; what() is the text shown to the user.
class SerialRadioError : public std::runtime_error {
public:
    enum class Kind { openFailed, setupFailed, noRadio, notConnected, noResponse };

    // `systemMessage` is strerror() of the failing call's errno.
    static SerialRadioError openFailed(const std::string& systemMessage);
    static SerialRadioError setupFailed(const std::string& systemMessage);
    static SerialRadioError noRadio();
    static SerialRadioError notConnected();
    static SerialRadioError noResponse();

    Kind kind() const { return kind_; }

private:
    SerialRadioError(Kind kind, const std::string& text);

    Kind kind_;
};

class SerialRadio {
public:
    using FrameHandler = std::function<asio::awaitable<void>(meshtastic::FromRadio)>;
    using LostHandler = std::function<void()>;

    static constexpr std::chrono::nanoseconds defaultHandshakeTimeout = std::chrono::seconds(8);
    static constexpr std::chrono::nanoseconds defaultDrainTimeout = std::chrono::seconds(3);

    explicit SerialRadio(asio::any_io_executor executor,
                         std::chrono::nanoseconds handshakeTimeout = defaultHandshakeTimeout,
                         std::chrono::nanoseconds drainTimeout = defaultDrainTimeout);
    ~SerialRadio();

    SerialRadio(const SerialRadio&) = delete;
    SerialRadio& operator=(const SerialRadio&) = delete;

    asio::awaitable<std::string> connect(std::optional<std::string> port, FrameHandler onFrame,
                                         LostHandler onLost = {});
    asio::awaitable<void> send(meshtastic::ToRadio message);
    void disconnect();

    // For tests: `hook` runs on the link's executor each time the reader is
    // woken and finds nothing to read, just before the port's own state
    // decides what the wake meant, so a test can put bytes on the line in
    // that gap. Applies from the next connect.
    void setEmptyWakeHook(std::function<void()> hook);

private:
    struct Connection;

    std::shared_ptr<Connection> openConnection();
    void close(const std::shared_ptr<Connection>& connection);
    static asio::awaitable<void> readLoop(std::shared_ptr<Connection> connection);
    static asio::awaitable<void> deliver(std::shared_ptr<Connection> connection, std::span<const std::uint8_t> chunk);
    static asio::awaitable<void> write(std::shared_ptr<Connection> connection, meshtastic::ToRadio message);

    asio::any_io_executor executor_;
    std::chrono::nanoseconds handshakeTimeout_;
    std::chrono::nanoseconds drainTimeout_;
    std::function<void()> emptyWakeHook_;
    // Present while a port is open; a connection closed by a read error is
    // dropped here the next time it is looked at.
    std::shared_ptr<Connection> connection_;
};

}  // namespace tarnwick
