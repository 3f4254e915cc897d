/*
 * Narrows a position list to one node's reports, optionally from a cutoff instant on, and orders
 * them by timestamp. The 24-hour variant only computes that cutoff from now.
 */
#include "core/MeshPositionHistory.h"

#include <algorithm>

namespace valdrun::core::MeshPositionHistory {

std::vector<MeshPosition> positions(std::uint32_t nodeNumber, const std::vector<MeshPosition>& positions,
                                    std::optional<jsonwire::Instant> since) {
    std::vector<MeshPosition> path;
    for (const auto& position : positions) {
        if (position.nodeNumber() != nodeNumber) continue;
        // A position exactly at since is kept; only strictly earlier ones are dropped.
        if (since && position.timestamp() < *since) continue;
        path.push_back(position);
    }
    // stable_sort keeps the input order among equal timestamps, which std::sort does not promise.
    std::stable_sort(path.begin(), path.end(),
                     [](const MeshPosition& a, const MeshPosition& b) { return a.timestamp() < b.timestamp(); });
    return path;
}

std::vector<MeshPosition> recentMovementPositions(std::uint32_t nodeNumber, const std::vector<MeshPosition>& history,
                                                  jsonwire::Instant now) {
    // With now at 12:00, the cutoff is 12:00 the day before, and a report at exactly that instant
    // is included.
    return positions(nodeNumber, history, now - movementWindow);
}

}  // namespace valdrun::core::MeshPositionHistory
