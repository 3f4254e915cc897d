#include "core/MeshChannelNames.h"

namespace valdrun::core {

std::string channelName(std::uint32_t index, const std::optional<std::string>& reported) {
    return reported ? *reported : shownChannelName(index, {});
}

std::string shownChannelName(std::uint32_t index, std::string_view kept) {
    if (!kept.empty()) return std::string(kept);
    if (index == 0) return std::string(primaryChannelName);
    return "Channel " + std::to_string(index);
}

}  // namespace valdrun::core
