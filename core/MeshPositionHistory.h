#pragma once

#include "core/MeshPosition.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace valdrun::core::MeshPositionHistory {

// One node's movement path: its positions taken at or after `since` (every one
// of them when `since` is absent), earliest first. Positions with equal
// timestamps keep their order from `positions`.
std::vector<MeshPosition> positions(std::uint32_t nodeNumber, const std::vector<MeshPosition>& positions,
                                    std::optional<jsonwire::Instant> since);

}  // namespace valdrun::core::MeshPositionHistory
