#pragma once

#include "core/MeshPosition.h"
#include "core/RecordStore.h"

#include <filesystem>

namespace valdrun::core {

// The position history in one JSON file: an array of position records, oldest
// first, pretty-printed with sorted keys and ISO 8601 instants (whole seconds).
//
// A position is a repeat, and is not stored, when the last stored position has
// the same node, latitude and longitude.
//
// The file holds to StoreBounds::positions; a file beyond it is not read but
// kept aside (see RecordArrayFile).
class PositionStore : public RecordStore<MeshPosition> {
public:
    // `post` runs completions on the caller's thread (see RecordStore).
    PositionStore(std::filesystem::path file, PostToCaller post);
};

}  // namespace valdrun::core
