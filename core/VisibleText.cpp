/*
 * Turns arbitrary bytes into one visible line of UTF-8, and checks whether bytes are valid UTF-8.
 * Both walk the input with decodeOne, which reads one strict UTF-8 sequence at a time. isUtf8
 * stops at the first invalid sequence. visibleText escapes only that one byte as \xNN and resumes
 * at the next byte, so one bad byte never swallows the valid characters after it.
 */
#include "core/VisibleText.h"

#include <cstdint>

namespace valdrun::core {

namespace {

// Indexed by a 4-bit value, so escapes come out in lower case, as \x1b.
constexpr char hexDigits[] = "0123456789abcdef";

void appendByteEscape(std::string& out, unsigned char byte) {
    out += '\\';
    out += 'x';
    // The high nibble comes first: byte 0x9B gives "\x9b".
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0xF];
}

void appendCharacterEscape(std::string& out, std::uint32_t character) {
    out += '\\';
    out += 'u';
    for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(character >> shift) & 0xF];
}

// The length of the valid UTF-8 sequence at the start of `rest`, and the
// character it codes; a length of 0 for an invalid one (overlong forms,
// surrogates and values beyond U+10FFFF are invalid).
struct Decoded {
    std::size_t length;
    std::uint32_t character;
};

// `rest` must not be empty; both callers pass substr(i) with i below the size.
Decoded decodeOne(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    std::size_t length = 0;
    std::uint32_t character = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) return {1, lead};
    // 110xxxxx leads two bytes, 1110xxxx three and 11110xxx four. A continuation byte or 0xF8–0xFF
    // as a lead gives length 0.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        character = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        character = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        character = lead & 0x07;
        minimum = 0x10000;
    } else {
        return {0, 0};
    }
    // A sequence cut short by the end of input is invalid rather than read past the end.
    if (rest.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(rest[i]);
        if ((next & 0xC0) != 0x80) return {0, 0};
        character = (character << 6) | (next & 0x3F);
    }
    // `minimum` rejects overlong forms: C0 80 decodes to 0, below 0x80. F4 90 80 80 gives
    // 0x110000, which is beyond U+10FFFF.
    if (character < minimum || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return {0, 0};
    return {length, character};
}

}  // namespace

bool isUtf8(std::string_view bytes) {
    // Empty input counts as valid, because the loop never runs.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = decodeOne(bytes.substr(i)).length;
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string visibleText(std::string_view bytes) {
    std::string out;
    // The output is never shorter than the input, because every piece is either copied or grown by
    // escaping.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Decoded decoded = decodeOne(bytes.substr(i));
        if (decoded.length == 0) {
            // For "E2 41", only E2 is escaped, and the next byte is tried anew, giving "\xe2A".
            appendByteEscape(out, static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        const std::uint32_t c = decoded.character;
        // Doubling the backslash keeps a literal "\x41" in a name from reading as an escape.
        if (c == '\\') {
            out += '\\';
            out += '\\';
        } else if (c == '\t') {
            out += '\\';
            out += 't';
        } else if (c == '\n') {
            out += '\\';
            out += 'n';
        } else if (c == '\r') {
            out += '\\';
            out += 'r';
        } else if (c < 0x20 || c == 0x7F) {
            // Here c is below 0x80, so the character is one byte equal to itself: DEL gives
            // "\x7f".
            appendByteEscape(out, static_cast<unsigned char>(c));
        } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            appendCharacterEscape(out, c);
        } else {
            // Everything else is copied as its original bytes, which decodeOne has shown to be
            // valid.
            out.append(bytes.substr(i, decoded.length));
        }
        i += decoded.length;
    }
    return out;
}

}  // namespace valdrun::core
