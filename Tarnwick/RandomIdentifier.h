#pragma once

#include <cstdint>

namespace tarnwick {

// A fresh identifier for a packet or a configuration request, from the
// system's random source, uniform over 1…4,294,967,295. Zero is never
// returned: the radio treats it as "no id".
std::uint32_t randomNonZeroIdentifier();

}  // namespace tarnwick
