#include "core/MeshChannelNames.h"

namespace valdrun::core {

// Picks a channel's shown name: the reported name whenever present, even if empty, else a fallback
// from the index; index 3 gives "Channel 3".
std::string channelName(std::uint32_t index, const std::optional<std::string>& reported) {
    if (reported) return *reported;
    if (index == 0) return std::string(primaryChannelName);
    return "Channel " + std::to_string(index);
}

}  // namespace valdrun::core
