#pragma once

#include "core/MeshMessage.h"
#include "core/RecordStore.h"

#include <filesystem>

namespace valdrun::core {

// The message history in one JSON file: an array of message records, oldest
// first, pretty-printed with sorted keys and ISO 8601 instants (whole seconds).
//
// A message is a repeat, and is not stored again, when the file already holds
// one with the same non-zero packetID and the same sender.
//
// The file holds to StoreBounds::messages: a few very long texts leave room
// for fewer messages, the oldest going first. A file beyond it is not read but
// kept aside (see RecordArrayFile).
class MessageStore : public RecordStore<MeshMessage> {
public:
    // `post` runs completions on the caller's thread (see RecordStore).
    MessageStore(std::filesystem::path file, PostToCaller post);
};

}  // namespace valdrun::core
