#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace valdrun::core {

// The name of channel 0 while the radio has named it not.
inline constexpr std::string_view primaryChannelName = "Primary";

// The name shown for a channel: the name the radio reported, as it came (an
// empty name stays empty); without one, "Primary" for channel 0 and
// "Channel <index>" for the others.
std::string channelName(std::uint32_t index, const std::optional<std::string>& reported);

}  // namespace valdrun::core
