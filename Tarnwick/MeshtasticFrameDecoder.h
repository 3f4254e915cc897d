#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace tarnwick {

// Framing of the Meshtastic serial protocol. Every message travels as
//
//   0x94 0xC3 <length, 16 bits big-endian> <payload of that many bytes>
//
// with no checksum and no escaping. Bytes between frames (the radio's log
// text, line noise) belong to no frame and are dropped.
//
// MeshtasticFrameDecoder is a plain value: it collects the bytes read from the
// port and cuts out the payloads of complete frames. Between calls its buffer
// is empty, the single byte 0x94 (half a marker), or a pending frame starting
// with the marker, so it never holds more than 65,538 bytes.
class MeshtasticFrameDecoder {
public:
    using Bytes = std::vector<std::uint8_t>;

    static constexpr std::array<std::uint8_t, 2> marker{0x94, 0xC3};
    static constexpr std::size_t headerSize = 4;
    static constexpr std::size_t maxPayloadSize = 0xFFFF;

    // Header followed by the payload. A payload over 65,535 bytes cannot be
    // described by the length field and is refused with PayloadTooLong.
    static Bytes encode(std::span<const std::uint8_t> payload);

    // Adds one chunk as read from the port and returns the payloads of every
    // frame that it completed, in stream order. Never fails.
    std::vector<Bytes> append(std::span<const std::uint8_t> chunk);

    const Bytes& buffer() const { return buffer_; }

private:
    Bytes buffer_;
};

// A message too long for one frame. what() is meant for the user.
class PayloadTooLong : public std::length_error {
public:
    explicit PayloadTooLong(std::size_t size);

    std::size_t size() const { return size_; }

private:
    std::size_t size_;
};

}  // namespace tarnwick
