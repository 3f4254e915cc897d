#pragma once

#include "Valdrun/map/TileGrid.h"

#include <string>
#include <string_view>

namespace valdrun::map {

// The address of one tile: the template with "{z}", "{x}" and "{y}" replaced by
// the tile's level, column and row (each occurrence; other text kept as is).
std::string tileUrl(std::string_view urlTemplate, const TileKey& key);

}  // namespace valdrun::map
