/*
 * Builds the message store as a record store whose repeat test uses isRepeatedPacket and whose
 * size limit is StoreBounds::messages.
 */
#include "core/MessageStore.h"

#include <utility>

namespace valdrun::core {

namespace {

// Adapts isRepeatedPacket, which takes the candidate first, to the stored-then-candidate order of
// the repeat test.
bool isRepeatedMessage(std::span<const MeshMessage> stored, const MeshMessage& message) {
    return isRepeatedPacket(message, stored);
}

}  // namespace

MessageStore::MessageStore(std::filesystem::path file, PostToCaller post)
    : RecordStore(std::move(file), std::move(post), isRepeatedMessage, StoreBounds::messages) {}

}  // namespace valdrun::core
