// Any byte stream from the serial port: cut into chunks, framed and parsed as
// FromRadio. Nothing may crash, the decoder's buffer must stay within its
// bound and keep its shape, and the way the stream is cut must not matter.

#include "Tarnwick/MeshtasticFrameDecoder.h"
#include "Tarnwick/proto/meshtastic.pb.h"

#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

using tarnwick::MeshtasticFrameDecoder;

void require(bool condition) {
    if (!condition) std::abort();
}

void checkBuffer(const MeshtasticFrameDecoder& decoder) {
    const auto& buffer = decoder.buffer();
    require(buffer.size() <= 65538);
    if (buffer.size() == 1) {
        require(buffer[0] == 0x94);
    } else if (!buffer.empty()) {
        require(buffer[0] == 0x94 && buffer[1] == 0xC3);
    }
}

}  // namespace

// Protobuf logs every string field with bad UTF-8 that it refuses; that is an
// expected outcome here, not news.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses how the port cuts the rest into reads.
    const std::size_t chunk = data[0] % 64 + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    MeshtasticFrameDecoder decoder;
    std::vector<MeshtasticFrameDecoder::Bytes> payloads;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        for (auto& payload : decoder.append(stream.subspan(at, std::min(chunk, stream.size() - at)))) {
            payloads.push_back(std::move(payload));
        }
        checkBuffer(decoder);
    }

    MeshtasticFrameDecoder whole;
    require(whole.append(stream) == payloads);
    require(whole.buffer() == decoder.buffer());

    for (const auto& payload : payloads) {
        // A payload framed again comes back unchanged.
        MeshtasticFrameDecoder again;
        const auto frame = MeshtasticFrameDecoder::encode(payload);
        const auto back = again.append(frame);
        require(back.size() == 1 && back[0] == payload);

        meshtastic::FromRadio message;
        if (message.ParseFromArray(payload.data(), static_cast<int>(payload.size()))) {
            std::string bytes;
            require(message.SerializeToString(&bytes));
            meshtastic::FromRadio reparsed;
            require(reparsed.ParseFromString(bytes));
        }
    }
    return 0;
}
