/*
 * Chooses the nodes a message can be addressed to and what a message bubble's header shows.
 */
#include "core/MessagesViewRules.h"

namespace valdrun::core::MessagesView {

std::vector<std::uint32_t> recipientChoices(const std::vector<MeshNode>& nodes, std::optional<std::uint32_t> localNode) {
    std::vector<std::uint32_t> numbers;
    for (const MeshNode& node : nodes) {
        // Comparing the number with an empty optional is never equal, which is how every node is
        // kept while localNode is unknown.
        if (node.number() != localNode) numbers.push_back(node.number());
    }
    return numbers;
}

BubbleHeader bubbleHeader(const MeshMessage& message, bool channelIsNamed) {
    // An outgoing message never shows its sender, and a broadcast on an unnamed channel shows no
    // channel.
    return {!message.isOutgoing(), message.recipient() == broadcastNodeNumber && channelIsNamed};
}

}  // namespace valdrun::core::MessagesView
