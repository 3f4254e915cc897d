#pragma once

#include "core/JsonArrayFile.h"
#include "core/MeshMessage.h"
#include "core/SerialWorker.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <vector>

namespace valdrun::core {

// The message history in one JSON file: an array of message records, oldest
// first, pretty-printed with sorted keys and ISO 8601 instants (whole seconds).
//
// Operations run one at a time, in call order, on the store's own worker
// thread, never on the caller's; each returns a future that the caller may
// wait on or drop (the operation still runs). Two appends never interleave,
// and each sees the file the previous one wrote. Destroying the store waits
// for the operations already asked for. The path is the caller's choice; no
// file is touched until the first operation.
class MessageStore {
public:
    explicit MessageStore(std::filesystem::path file);

    // The messages in the file, in file order. Never fails: a missing,
    // unreadable or undecodable file gives an empty list.
    std::future<std::vector<MeshMessage>> load();

    // Adds `message` unless the file already holds one with the same non-zero
    // packetID and the same sender (then nothing is written), keeps the newest
    // `maximumCount` messages, and writes the file atomically, creating its
    // folder. An existing file that does not read or decode is first moved
    // aside, never overwritten. The future throws StoreError when the file
    // could not be saved, std::invalid_argument for a negative maximumCount.
    std::future<void> append(MeshMessage message, std::int64_t maximumCount);

    const std::filesystem::path& file() const { return file_.path(); }

private:
    JsonArrayFile<MeshMessage> file_;  // used on the worker thread only
    SerialWorker worker_;              // last: stops before the file goes
};

}  // namespace valdrun::core
