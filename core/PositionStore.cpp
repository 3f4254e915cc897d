#include "core/PositionStore.h"

#include <utility>

namespace valdrun::core {

namespace {

// A node that has not moved since its last report adds nothing; only the very
// last entry counts, whichever node it belongs to.
bool isRepeatedPosition(std::span<const MeshPosition> stored, const MeshPosition& position) {
    if (stored.empty()) return false;
    const auto& last = stored.back();
    return last.nodeNumber() == position.nodeNumber() && last.latitude() == position.latitude() &&
           last.longitude() == position.longitude();
}

}  // namespace

PositionStore::PositionStore(std::filesystem::path file, PostToCaller post)
    : RecordStore(std::move(file), std::move(post), isRepeatedPosition, StoreBounds::positions) {}

}  // namespace valdrun::core
