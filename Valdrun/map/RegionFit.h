#pragma once

#include "Valdrun/map/GeoTypes.h"

#include <optional>
#include <span>

namespace valdrun::map {

// The region that frames a set of positions: centred between the extreme
// latitudes and longitudes (compared as plain numbers, no wrap at ±180°), each
// span the extent × 1.45, or `minimumSpan` when that is not larger. Positions
// that cannot be drawn are left out; none when nothing is left.
std::optional<GeoRegion> fitRegion(std::span<const GeoCoordinate> positions, double minimumSpan);

}  // namespace valdrun::map
