#include "Tarnwick/MeshtasticFrameDecoder.h"

#include <cstring>
#include <string>

namespace tarnwick {

PayloadTooLong::PayloadTooLong(std::size_t size)
    : std::length_error("The message is too long for the radio: " + std::to_string(size) +
                        " bytes, but one frame carries at most 65535."),
      size_(size) {}

MeshtasticFrameDecoder::Bytes MeshtasticFrameDecoder::encode(std::span<const std::uint8_t> payload) {
    const std::size_t n = payload.size();
    if (n > maxPayloadSize) {
        throw PayloadTooLong(n);
    }
    Bytes frame;
    frame.reserve(headerSize + n);
    frame.push_back(marker[0]);
    frame.push_back(marker[1]);
    frame.push_back(static_cast<std::uint8_t>(n >> 8));
    frame.push_back(static_cast<std::uint8_t>(n & 0xFF));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

namespace {

// Position of the first 0x94 0xC3 at or after `from`, or `size` when there is none.
std::size_t findMarker(const std::uint8_t* data, std::size_t from, std::size_t size) {
    while (from + 1 < size) {
        const void* hit = std::memchr(data + from, MeshtasticFrameDecoder::marker[0], size - from - 1);
        if (hit == nullptr) {
            return size;
        }
        const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
        if (data[at + 1] == MeshtasticFrameDecoder::marker[1]) {
            return at;
        }
        from = at + 1;
    }
    return size;
}

}  // namespace

std::vector<MeshtasticFrameDecoder::Bytes> MeshtasticFrameDecoder::append(std::span<const std::uint8_t> chunk) {
    buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
    std::vector<Bytes> payloads;

    // Consumed bytes are only counted here and erased once at the end, so a
    // chunk holding many frames costs one pass over the buffer.
    const std::uint8_t* data = buffer_.data();
    const std::size_t size = buffer_.size();
    std::size_t consumed = 0;
    for (;;) {
        const std::size_t start = findMarker(data, consumed, size);
        if (start == size) {
            // No marker left: everything is noise, except a trailing 0x94 that
            // may be the first half of a marker still on its way.
            const bool halfMarker = consumed < size && data[size - 1] == marker[0];
            buffer_.assign(halfMarker ? 1 : 0, marker[0]);
            return payloads;
        }
        consumed = start;
        if (size - start < headerSize) {
            break;
        }
        const std::size_t length = (std::size_t{data[start + 2]} << 8) | data[start + 3];
        const std::size_t total = headerSize + length;
        if (size - start < total) {
            break;
        }
        payloads.emplace_back(data + start + headerSize, data + start + total);
        consumed = start + total;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed));
    return payloads;
}

}  // namespace tarnwick
