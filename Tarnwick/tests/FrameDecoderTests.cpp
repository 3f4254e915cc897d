/*
 * Checks that MeshtasticFrameDecoder pulls payloads out of a byte stream where log text is mixed
 * with frames, each a 0x94 0xC3 marker, a two-byte big-endian length and that many bytes. Each
 * StreamCase lists the chunks fed to one decoder, every payload expected back and the bytes the
 * decoder must still hold. Both stream tests run every case: once with the chunks as given and
 * once split into single bytes, so results cannot depend on where a read cut the stream. Separate
 * tests cover encode, its length limit and the largest frame.
 */
#include "Tarnwick/MeshtasticFrameDecoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using tarnwick::MeshtasticFrameDecoder;
using tarnwick::PayloadTooLong;
using Bytes = MeshtasticFrameDecoder::Bytes;

// Copies the characters of s as bytes, for log text mixed into the stream.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Byte i is i*7+1 modulo 256 (1, 8, 15, ...), so a shifted or dropped byte changes the payload; 7
// is odd, so the pattern repeats only every 256 bytes.
Bytes filled(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

struct StreamCase {
    const char* name;
    std::vector<Bytes> chunks;
    std::vector<Bytes> payloads;  // everything returned, in order
    Bytes bufferAfter;            // decoder buffer after the last chunk
};

// Test listings show the case's name rather than a dump of its bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class FrameDecoderStream : public testing::TestWithParam<StreamCase> {};

TEST_P(FrameDecoderStream, ReturnsPayloadsAndKeepsOnlyThePendingFrame) {
    const auto& c = GetParam();
    MeshtasticFrameDecoder decoder;
    std::vector<Bytes> got;
    for (const auto& chunk : c.chunks) {
        // append returns the payloads this chunk completes, in stream order, so got gathers every
        // payload across all chunks.
        for (auto& p : decoder.append(chunk)) got.push_back(std::move(p));
    }
    EXPECT_EQ(got, c.payloads);
    EXPECT_EQ(decoder.buffer(), c.bufferAfter);
}

// The stream, not the way the port happens to cut it, decides the frames.
TEST_P(FrameDecoderStream, GivesTheSamePayloadsWhenFedOneByteAtATime) {
    const auto& c = GetParam();
    MeshtasticFrameDecoder decoder;
    std::vector<Bytes> got;
    for (const auto& chunk : c.chunks) {
        for (std::uint8_t byte : chunk) {
            // Each byte is its own append call, the finest split a port can produce.
            for (auto& p : decoder.append(std::span(&byte, 1))) got.push_back(std::move(p));
        }
    }
    EXPECT_EQ(got, c.payloads);
    EXPECT_EQ(decoder.buffer(), c.bufferAfter);
}

// Needs both length bytes: 300 = 0x012C, so its header is 0x94 0xC3 0x01 0x2C.
const Bytes payload300 = filled(300);

// A lone 0x94 not followed by 0xC3 is dropped as noise, but a trailing 0x94 is kept because the
// next chunk may complete the marker. A payload may contain the marker or end in 0x94 without
// effect. The last frame of TextTwoFramesAndTheStartOfAThird declares 3 bytes but has 1, so the
// whole frame stays buffered. Case names become test names and must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameDecoderStream,
    testing::Values(
        StreamCase{"EmptyChunk", {{}}, {}, {}},
        StreamCase{"LogTextIsDropped", {text("INFO  | booting radio\r\n")}, {}, {}},
        StreamCase{"TrailingHalfMarkerIsKept", {join({text("log "), {0x94}})}, {}, {0x94}},
        StreamCase{"HalfMarkerCompletedByNextChunk",
                   {join({text("log "), {0x94}}), {0xC3, 0x00, 0x01, 0x08}},
                   {{0x08}},
                   {}},
        StreamCase{"LoneStartByteBeforeMarkerIsNoise", {{0x94, 0x94, 0xC3, 0x00, 0x01, 0x08}}, {{0x08}}, {}},
        StreamCase{"LoneStartByteFollowedByOtherByte", {{0x94, 0x41, 0x94, 0xC3, 0x00, 0x01, 0x07}}, {{0x07}}, {}},
        StreamCase{"EmptyPayload", {{0x94, 0xC3, 0x00, 0x00}}, {{}}, {}},
        StreamCase{"HeaderSplitAcrossChunks", {{0x94, 0xC3, 0x00}, {0x02, 0xAA, 0xBB}}, {{0xAA, 0xBB}}, {}},
        StreamCase{"IncompleteHeaderWaits", {{0x94, 0xC3, 0x00}}, {}, {0x94, 0xC3, 0x00}},
        StreamCase{"TextTwoFramesAndTheStartOfAThird",
                   {join({text("DEBUG tick\r\n"),
                          {0x94, 0xC3, 0x00, 0x02, 0x10, 0x20},
                          {0x94, 0xC3, 0x00, 0x01, 0x30},
                          text("noise"),
                          {0x94, 0xC3, 0x00, 0x03, 0x40}})},
                   {{0x10, 0x20}, {0x30}},
                   {0x94, 0xC3, 0x00, 0x03, 0x40}},
        StreamCase{"MarkerInsidePayloadIsPayload",
                   {{0x94, 0xC3, 0x00, 0x04, 0x94, 0xC3, 0x00, 0x00, 0x94, 0xC3, 0x00, 0x01, 0x55}},
                   {{0x94, 0xC3, 0x00, 0x00}, {0x55}},
                   {}},
        StreamCase{"PayloadEndingInStartByteLeavesNothingBehind", {{0x94, 0xC3, 0x00, 0x01, 0x94}}, {{0x94}}, {}},
        // A marker that appears by chance is trusted: the real frame after it
        // becomes part of its payload.
        StreamCase{"LengthIsTrusted",
                   {{0x94, 0xC3, 0x00, 0x05, 0x94, 0xC3, 0x00, 0x00, 0x01, 0x94, 0xC3, 0x00, 0x00}},
                   {{0x94, 0xC3, 0x00, 0x00, 0x01}, {}},
                   {}},
        StreamCase{"Payload300Bytes", {join({{0x94, 0xC3, 0x01, 0x2C}, payload300})}, {payload300}, {}}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(FrameDecoderEncode, WritesMarkerAndBigEndianLength) {
    struct Case {
        std::size_t size;
        std::uint8_t high, low;
    };
    // Lengths on both sides of the one-byte boundary and at the maximum, 65535 = 0xFFFF.
    for (const Case c : {Case{0, 0x00, 0x00}, Case{1, 0x00, 0x01}, Case{300, 0x01, 0x2C}, Case{65535, 0xFF, 0xFF}}) {
        const Bytes payload = filled(c.size);
        const Bytes frame = MeshtasticFrameDecoder::encode(payload);
        ASSERT_EQ(frame.size(), c.size + 4) << c.size;
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Bytes{frame.begin(), frame.begin() + 4}), (Bytes{0x94, 0xC3, c.high, c.low})) << c.size;
        EXPECT_EQ((Bytes{frame.begin() + 4, frame.end()}), payload) << c.size;
    }
}

TEST(FrameDecoderEncode, RefusesPayloadThatTheLengthFieldCannotCarry) {
    // 65536 is one more than the 16-bit length field can hold.
    const Bytes payload = filled(65536);
    try {
        (void)MeshtasticFrameDecoder::encode(payload);
        // Reached only if encode returned instead of throwing.
        FAIL() << "a 65,536-byte payload was framed";
    } catch (const PayloadTooLong& e) {
        // The exception carries the refused size, and its message names both that size and the
        // 65535 limit.
        EXPECT_EQ(e.size(), 65536u);
        EXPECT_STREQ(e.what(), "The message is too long for the radio: 65536 bytes, but one frame carries at most 65535.");
    }
}

// The largest frame: the buffer reaches its bound while the last byte is
// missing and is empty again once it arrives.
TEST(FrameDecoderAppend, LargestFrameStaysWithinTheBufferBound) {
    const Bytes payload = filled(65535);
    const Bytes frame = MeshtasticFrameDecoder::encode(payload);
    MeshtasticFrameDecoder decoder;
    // All but the last byte: the 4 header bytes plus 65534 payload bytes, so no frame is complete
    // yet.
    EXPECT_TRUE(decoder.append(std::span(frame).first(frame.size() - 1)).empty());
    // 65538 = 65535 + 4 - 1: the decoder holds the whole unfinished frame, header included.
    EXPECT_EQ(decoder.buffer().size(), 65538u);
    const auto payloads = decoder.append(std::span(frame).last(1));
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0], payload);
    // Completing the frame empties the buffer, leaving no header bytes behind.
    EXPECT_TRUE(decoder.buffer().empty());
}

}  // namespace
