#pragma once

#include "core/JsonArrayFile.h"
#include "core/MeshPosition.h"
#include "core/SerialWorker.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <vector>

namespace valdrun::core {

// The position history in one JSON file: an array of position records, oldest
// first, pretty-printed with sorted keys and ISO 8601 instants (whole seconds).
//
// Runs like MessageStore: operations one at a time on the store's own worker
// thread, results through futures, the file as the only truth.
class PositionStore {
public:
    explicit PositionStore(std::filesystem::path file);

    // The positions in the file, in file order. Never fails: a missing,
    // unreadable or undecodable file gives an empty list.
    std::future<std::vector<MeshPosition>> load();

    // Adds `position` unless the last stored position has the same node,
    // latitude and longitude (then nothing is written), keeps the newest
    // `maximumCount` positions, and writes the file atomically, creating its
    // folder. An existing file that does not read or decode is first moved
    // aside, never overwritten. The future throws StoreError when the file
    // could not be saved, std::invalid_argument for a negative maximumCount.
    std::future<void> append(MeshPosition position, std::int64_t maximumCount);

    const std::filesystem::path& file() const { return file_.path(); }

private:
    JsonArrayFile<MeshPosition> file_;  // used on the worker thread only
    SerialWorker worker_;               // last: stops before the file goes
};

}  // namespace valdrun::core
