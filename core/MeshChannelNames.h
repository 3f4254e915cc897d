#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace valdrun::core {

// The name shown for a channel: the name the radio reported, as it came (an
// empty name stays empty); without one, "Primary" for channel 0 and
// "Channel <index>" for the others.
std::string channelName(std::uint32_t index, const std::optional<std::string>& reported);

}  // namespace valdrun::core
