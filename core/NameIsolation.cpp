/*
 * Wraps a name in a first-strong isolate pair when any of its characters could reorder the text
 * around it; otherwise the name is returned untouched. A first pass decodes the UTF-8 with ICU and
 * stops at the first such character. Only then does a second pass copy the name one code point's
 * bytes at a time, counting the isolates it opens and dropping closers with nothing to close.
 * Finally it appends the closers still owed and then the outer one.
 */
#include "core/NameIsolation.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace valdrun::core {

namespace {

constexpr std::string_view firstStrongIsolate = "\u2068";
constexpr std::string_view popDirectionalIsolate = "\u2069";

// The direction classes that count as able to reorder: strong right-to-left letters, Arabic
// numbers, and every embedding, override and isolate control, including their pops.
bool couldReorder(UChar32 c) {
    switch (u_charDirection(c)) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE: return true;
    default: return false;
    }
}

}  // namespace

std::string isolatedName(std::string_view name) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(name.size());
    bool reorders = false;
    // The loop stops at the first reordering character, so a plain name is scanned once and then
    // copied.
    for (std::int32_t at = 0; at < length && !reorders;) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // U8_NEXT sets c negative for ill-formed bytes, and those never count as reordering.
        reorders = c >= 0 && couldReorder(c);
    }
    if (!reorders) return std::string(name);

    std::string isolated(firstStrongIsolate);
    int openIsolates = 0;
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // Ill-formed sequences are treated as neutral, so they are copied unchanged and never
        // change the isolate count.
        const auto direction = c >= 0 ? u_charDirection(c) : U_OTHER_NEUTRAL;
        if (direction == U_LEFT_TO_RIGHT_ISOLATE || direction == U_RIGHT_TO_LEFT_ISOLATE ||
            direction == U_FIRST_STRONG_ISOLATE) {
            ++openIsolates;
        } else if (direction == U_POP_DIRECTIONAL_ISOLATE) {
            if (openIsolates == 0) continue;  // it would close the name's own isolate
            --openIsolates;
        }
        // Appends the name's original bytes for this code point or ill-formed run, not a
        // re-encoding of it.
        isolated.append(name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    }
    // For example, a name that opens two isolates and closes one gets one extra U+2069 here, then
    // the outer one.
    for (; openIsolates > 0; --openIsolates) isolated.append(popDirectionalIsolate);
    isolated.append(popDirectionalIsolate);
    return isolated;
}

}  // namespace valdrun::core
