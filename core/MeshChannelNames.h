#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace valdrun::core {

// The name of channel 0 while the radio has reported none.
inline constexpr std::string_view primaryChannelName = "Primary";

// The name a channel is kept under: the name the radio reported, as it came
// (an empty name stays empty); without one, the name shownChannelName() gives
// an empty one.
std::string channelName(std::uint32_t index, const std::optional<std::string>& reported);

// The name a channel is shown under: its kept name, or for an empty one (the
// primary channel's default) "Primary" for channel 0 and "Channel <index>"
// for the others, so that no picker entry or bubble label is blank.
std::string shownChannelName(std::uint32_t index, std::string_view kept);

}  // namespace valdrun::core
