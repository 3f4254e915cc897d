#pragma once

#include "core/MeshMessage.h"
#include "core/MeshNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace valdrun::core {

// The rules of the messages view: whom a message can go to and how a bubble
// is headed.
namespace MessagesView {

// The recipient picker's nodes, after "Everyone" and a divider: every node in
// list order but the base radio's own (none is left out while its number is
// unknown).
std::vector<std::uint32_t> recipientChoices(const std::vector<MeshNode>& nodes, std::optional<std::uint32_t> localNode);

// What a bubble's header shows: the sender for a message received, then the
// channel's name for a message to everyone on a named channel.
struct BubbleHeader {
    bool showsSender;
    bool showsChannel;

    friend bool operator==(const BubbleHeader&, const BubbleHeader&) = default;
};
BubbleHeader bubbleHeader(const MeshMessage& message, bool channelIsNamed);

}  // namespace MessagesView

}  // namespace valdrun::core
