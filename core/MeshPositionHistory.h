#pragma once

#include "core/MeshPosition.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace valdrun::core::MeshPositionHistory {

// One node's movement path: its positions taken at or after `since` (every one
// of them when `since` is absent), earliest first. Positions with equal
// timestamps keep their order from `positions`.
std::vector<MeshPosition> positions(std::uint32_t nodeNumber, const std::vector<MeshPosition>& positions,
                                    std::optional<jsonwire::Instant> since);

// How far back a node's movement path reaches.
inline constexpr std::chrono::seconds movementWindow{86400};

// One node's movement path of the last 24 hours before `now`, earliest first:
// what the map draws for the node and what the inspector counts.
std::vector<MeshPosition> recentMovementPositions(std::uint32_t nodeNumber, const std::vector<MeshPosition>& positions,
                                                  jsonwire::Instant now);

}  // namespace valdrun::core::MeshPositionHistory
