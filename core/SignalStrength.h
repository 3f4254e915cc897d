#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace valdrun::core {

// Signal strengths are shown in whole dBm, rounded half away from zero
// (-67.5 gives -68, -67.4 gives -67). None for a value that is not a finite
// number or lies outside the 64-bit range.
std::optional<std::int64_t> wholeDbm(double dBm);

// The rounded value as a plain integer with its minus sign and no grouping
// ("-68"); empty when `wholeDbm` gives none.
std::string wholeDbmText(double dBm);

}  // namespace valdrun::core
