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
// A file beyond StoreBounds::messages is not read (see RecordArrayFile).
class MessageStore : public RecordStore<MeshMessage> {
public:
    // `post` runs completions on the caller's thread (see RecordStore).
    MessageStore(std::filesystem::path file, PostToCaller post);
};

}  // namespace valdrun::core
