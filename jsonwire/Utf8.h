#pragma once

#include <string>
#include <string_view>

namespace jsonwire {

// Replaces every maximal ill-formed subsequence with U+FFFD, the way the
// Unicode standard recommends (and decoders such as Swift's String do).
std::string repairUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

}  // namespace jsonwire
