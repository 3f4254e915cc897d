/*
 * Checks, repairs and trims UTF-8 byte strings. sequenceLength classifies the bytes at one
 * position: repairUtf8 copies each well-formed sequence it reports and writes U+FFFD for each
 * ill-formed run, and isValidUtf8 stops at the first ill-formed one. utf8Prefix works differently,
 * stepping back over continuation bytes from the cut.
 */
#include "jsonwire/Utf8.h"

#include <cstdint>

namespace jsonwire {

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed sequence that starts at `at`, or 0 when the bytes
// there are ill-formed; `consumed` is then the length of the maximal ill-formed
// subpart (at least 1).
std::size_t sequenceLength(std::string_view bytes, std::size_t at, std::size_t& consumed) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    consumed = 1;
    if (lead < 0x80) return 1;

    std::size_t length;
    std::uint8_t secondLow = 0x80, secondHigh = 0xBF;
    // C0 and C1 are left out because they can only start overlong two-byte forms; leads 80–BF and
    // F5–FF fall to the else branch and stand alone with consumed 1.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed second-byte ranges refuse overlong three-byte forms after E0 and surrogates
        // after ED; for four bytes they refuse overlong forms after F0 and values beyond U+10FFFF
        // after F4.
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return 0;
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size()) return 0;
        const std::uint8_t next = byte(at + i);
        const std::uint8_t low = i == 1 ? secondLow : 0x80;
        const std::uint8_t high = i == 1 ? secondHigh : 0xBF;
        if (next < low || next > high) return 0;
        // consumed grows with each good continuation byte. E2 82 followed by '(' is therefore one
        // ill-formed subpart of 2 bytes, and '(' is read on the next step.
        consumed = i + 1;
    }
    return length;
}

}  // namespace

std::string repairUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t consumed = 0;
        const std::size_t length = sequenceLength(bytes, at, consumed);
        if (length == 0) {
            out.append(replacementCharacter);
            // consumed is at least 1, so the loop always advances, even on a lone continuation
            // byte.
            at += consumed;
        } else {
            out.append(bytes.substr(at, length));
            at += length;
        }
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t consumed = 0;
        const std::size_t length = sequenceLength(bytes, at, consumed);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maximumBytes) {
    if (text.size() <= maximumBytes) return text;
    // text.size() exceeds maximumBytes here, so text[end] exists. For caf C3 A9 cut to 4, text[4]
    // is the continuation byte A9, end falls back to 3, and the result is caf.
    std::size_t end = maximumBytes;
    // Back over continuation bytes to the start of the character cut in two.
    while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace jsonwire
