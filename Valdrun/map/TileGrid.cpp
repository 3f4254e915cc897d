#include "Valdrun/map/TileGrid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace valdrun::map {

std::uint64_t TileKey::packed() const {
    return (std::uint64_t(std::uint8_t(z)) << 56) | (std::uint64_t(std::uint32_t(x) & 0x0FFFFFFF) << 28) |
           (std::uint64_t(std::uint32_t(y) & 0x0FFFFFFF));
}

namespace TileGrid {

int tileZoomFor(double zoom, int maximumSourceZoom) {
    const int nearest = std::isfinite(zoom) ? int(std::floor(zoom + 0.5)) : 0;
    return std::clamp(nearest, 0, std::max(0, maximumSourceZoom));
}

std::vector<TileSlot> visibleTiles(const MapCamera& camera, int tileZoom) {
    const double w = camera.width();
    const double h = camera.height();
    if (w <= 0 || h <= 0) return {};
    const std::array corners{camera.toWorld({0, 0}), camera.toWorld({w, 0}), camera.toWorld({0, h}),
                             camera.toWorld({w, h})};
    const auto [minX, maxX] = std::ranges::minmax(corners, {}, &WorldPoint::x);
    const auto [minY, maxY] = std::ranges::minmax(corners, {}, &WorldPoint::y);

    const int count = 1 << tileZoom;
    // A tile whose edge only touches the view is left out.
    const auto first = [count](double world) { return int(std::floor(world * count)); };
    const auto last = [count](double world) { return int(std::ceil(world * count)) - 1; };
    const int firstColumn = first(minX.x), lastColumn = last(maxX.x);
    const int firstRow = std::max(0, first(minY.y)), lastRow = std::min(count - 1, last(maxY.y));

    struct Candidate {
        TileSlot slot;
        double distance;
    };
    std::vector<Candidate> candidates;
    const WorldPoint center = camera.state().center;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int x = ((column % count) + count) % count;
            const double dx = (column + 0.5) / count - center.x;
            const double dy = (row + 0.5) / count - center.y;
            candidates.push_back({{{tileZoom, x, row}, column}, dx * dx + dy * dy});
        }
    }
    std::ranges::stable_sort(candidates, {}, &Candidate::distance);
    std::vector<TileSlot> slots;
    slots.reserve(candidates.size());
    for (const Candidate& candidate : candidates) slots.push_back(candidate.slot);
    return slots;
}

AncestorPart ancestorPart(const TileKey& key, int levels) {
    levels = std::clamp(levels, 0, key.z);
    const int scale = 1 << levels;
    const TileKey ancestor{key.z - levels, key.x >> levels, key.y >> levels};
    return {ancestor, double(key.x - ancestor.x * scale) / scale, double(key.y - ancestor.y * scale) / scale,
            1.0 / scale};
}

WorldPoint slotOrigin(const TileSlot& slot) {
    const double count = 1 << slot.key.z;
    return {slot.column / count, slot.key.y / count};
}

}  // namespace TileGrid
}  // namespace valdrun::map
