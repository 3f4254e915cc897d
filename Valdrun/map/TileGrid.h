#pragma once

#include "Valdrun/map/MapCamera.h"

#include <compare>
#include <cstdint>
#include <vector>

namespace valdrun::map {

// One square of an XYZ tile pyramid: zoom level z, column x, row y, each in [0, 2^z).
struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;

    friend auto operator<=>(const TileKey&, const TileKey&) = default;
    // One number per key, for hashing and caches.
    std::uint64_t packed() const;
};

// A tile where it is drawn: `column` is the unwrapped column (beyond [0, 2^z)
// for the world's copies to the west and east), `key` the tile fetched for it.
struct TileSlot {
    TileKey key;
    int column = 0;

    friend bool operator==(const TileSlot&, const TileSlot&) = default;
};

// The part of an ancestor tile that covers a tile: offsets and size as
// fractions of the ancestor's side.
struct AncestorPart {
    TileKey ancestor;
    double x = 0;
    double y = 0;
    double size = 1;
};

namespace TileGrid {

// The tile level drawn at a zoom: the nearest whole level, never beyond the
// source's highest (deeper zooms scale that level's tiles up).
int tileZoomFor(double zoom, int maximumSourceZoom);

// Tiles that cover any part of the ground the camera's view shows, nearest
// the centre first; a view wider than the world lists its copies too. Flat,
// all of level `tileZoom`. Tilted, the ground ahead takes tiles of lower
// levels the farther it is, two levels for each doubling of depth, so that
// the tiles' count stays within about twice that of the flat view (see the
// source).
std::vector<TileSlot> visibleTiles(const MapCamera& camera, int tileZoom);

// The ancestor `levels` levels up (clamped to level 0) and the part of it that
// covers `key`.
AncestorPart ancestorPart(const TileKey& key, int levels);

// Top left corner of a slot's tile in world units.
WorldPoint slotOrigin(const TileSlot& slot);

}  // namespace TileGrid
}  // namespace valdrun::map
