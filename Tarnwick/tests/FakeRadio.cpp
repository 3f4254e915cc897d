/*
 * Plays a serial radio on the master side of a pseudo-terminal whose slave path the link under
 * test opens. Bytes the link writes are read from the master into pending_ by fill, and readFrame
 * takes complete frames from its front: two fixed marker bytes, a big-endian 16-bit payload
 * length, then the payload. Writes go to the master either raw or wrapped by frame in the same
 * layout.
 */
#include "Tarnwick/tests/FakeRadio.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

FakeRadio::FakeRadio() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        throw std::system_error(errno, std::generic_category(), "openpty");
    }
    path_ = name;
    // A child process started meanwhile (the bridge under test) must not
    // inherit the radio's side, or unplugging would not hang up the terminal.
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Until the link configures it, the terminal would echo what the radio
    // writes back to the radio.
    termios settings{};
    ::tcgetattr(slave_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave_, TCSANOW, &settings);
}

FakeRadio::~FakeRadio() {
    // The master closes first, so the terminal hangs up before the radio's own slave handle is
    // closed.
    unplug();
    if (slave_ >= 0) ::close(slave_);
}

void FakeRadio::unplug() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

// Reads until pending_ holds at least wanted bytes; false on time-out, poll failure or EIO/end of
// file, with whatever arrived kept in pending_.
bool FakeRadio::fill(std::size_t wanted, std::chrono::steady_clock::time_point deadline) {
    while (pending_.size() < wanted) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{master_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;  // EIO: nobody holds the terminal any more
        pending_.insert(pending_.end(), buffer, buffer + n);
    }
    return true;
}

FakeRadio::Bytes FakeRadio::readFrame(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!fill(4, deadline)) throw std::runtime_error("no frame header from the link");
    // A wrong marker throws without consuming anything, so pending_ still holds the bad bytes.
    if (pending_[0] != 0x94 || pending_[1] != 0xC3) throw std::runtime_error("the link wrote bytes that are not a frame");
    // Big-endian: bytes 0x01 and 0x2C give 300, so the whole frame needs 304 bytes; header and
    // payload share the one deadline.
    const std::size_t length = (std::size_t{pending_[2]} << 8) | pending_[3];
    if (!fill(4 + length, deadline)) {
        throw std::runtime_error("incomplete frame: " + std::to_string(pending_.size() - 4) + " of " +
                                 std::to_string(length) + " bytes");
    }
    Bytes payload(pending_.begin() + 4, pending_.begin() + static_cast<std::ptrdiff_t>(4 + length));
    // Only this frame is consumed; bytes of a following frame stay in pending_ for the next call.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(4 + length));
    return payload;
}

meshtastic::ToRadio FakeRadio::readToRadio(std::chrono::milliseconds timeout) {
    const Bytes payload = readFrame(timeout);
    meshtastic::ToRadio message;
    if (!message.ParseFromArray(payload.data(), static_cast<int>(payload.size()))) {
        throw std::runtime_error("the link wrote a frame that is no ToRadio");
    }
    return message;
}

bool FakeRadio::staysQuiet(std::chrono::milliseconds quiet) {
    // Waits for one byte beyond what is already buffered, so earlier unread bytes do not count and
    // nothing is consumed.
    return !fill(pending_.size() + 1, std::chrono::steady_clock::now() + quiet);
}

void FakeRadio::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    // Loops over partial writes and retries EINTR; any other failure or a zero-byte write throws.
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::system_error(errno, std::generic_category(), "write to the link");
        done += static_cast<std::size_t>(n);
    }
}

void FakeRadio::write(std::string_view text) {
    write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void FakeRadio::writeFrame(const meshtastic::FromRadio& message) { write(frame(message)); }

FakeRadio::Bytes FakeRadio::frame(std::span<const std::uint8_t> payload) {
    // The size goes into two bytes, high byte first, e.g. 300 becomes 0x01, 0x2C, matching what
    // readFrame parses.
    Bytes out{0x94, 0xC3, static_cast<std::uint8_t>(payload.size() >> 8), static_cast<std::uint8_t>(payload.size())};
    out.reserve(out.size() + payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

FakeRadio::Bytes FakeRadio::frame(const meshtastic::FromRadio& message) {
    const std::string bytes = message.SerializeAsString();
    return frame(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}
