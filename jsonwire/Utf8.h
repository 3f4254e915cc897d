#pragma once

#include <string>
#include <string_view>

namespace jsonwire {

// Replaces every maximal ill-formed subsequence with U+FFFD, the way the
// Unicode standard recommends (and decoders such as Swift's String do).
std::string repairUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// The longest start of `text`, well-formed UTF-8, that takes at most
// `maximumBytes` bytes and ends between two characters, never inside one.
std::string_view utf8Prefix(std::string_view text, std::size_t maximumBytes);

}  // namespace jsonwire
