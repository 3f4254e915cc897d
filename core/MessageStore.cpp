#include "core/MessageStore.h"

#include <algorithm>
#include <utility>

namespace valdrun::core {

namespace {

// A packet seen again (through another route, or resent) is one message.
bool isRepeatedMessage(const std::vector<MeshMessage>& stored, const MeshMessage& message) {
    return message.packetID() != 0 && std::any_of(stored.begin(), stored.end(), [&](const MeshMessage& m) {
               return m.packetID() == message.packetID() && m.sender() == message.sender();
           });
}

}  // namespace

MessageStore::MessageStore(std::filesystem::path file, PostToCaller post)
    : RecordStore(std::move(file), std::move(post), isRepeatedMessage) {}

}  // namespace valdrun::core
