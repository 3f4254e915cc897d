#include "Valdrun/map/TileGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

namespace {

// A polygon of world points.
using Polygon = std::vector<WorldPoint>;

// The part of a convex polygon on the inner side of an axis-parallel line
// (x when `vertical`, else y, at `at`, keeping values below it when `below`).
Polygon clipped(const Polygon& polygon, bool vertical, double at, bool below) {
    Polygon kept;
    const auto value = [vertical](const WorldPoint& p) { return vertical ? p.x : p.y; };
    const auto inside = [&](const WorldPoint& p) { return below ? value(p) <= at : value(p) >= at; };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const WorldPoint& a = polygon[i];
        const WorldPoint& b = polygon[(i + 1) % polygon.size()];
        if (inside(a)) kept.push_back(a);
        if (inside(a) != inside(b)) {
            const double t = (at - value(a)) / (value(b) - value(a));
            kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    return kept;
}

// How the level of detail falls with depth: a tile `depth` times as far as
// the view's centre is drawn `2 · log2(depth)` levels lower (judged at its
// nearest visible point). Across the view the ground shrinks as 1 / depth,
// along it by the tilt's foreshortening as well, as 1 / depth²: one level
// per doubling would crowd the far view with tiles of a few pixels' height.
// Two per doubling keep each far tile about as tall as a near one: the
// whole view takes about twice the tiles of the flat one at the largest tilt.
constexpr double detailFalloff = 2;

std::vector<TileSlot> tiltedTiles(const MapCamera& camera, int tileZoom) {
    const std::array ground = camera.visibleGround();
    const Polygon groundPolygon(ground.begin(), ground.end());
    const auto [west, east] = std::ranges::minmax(ground, {}, &WorldPoint::x);

    struct Candidate {
        TileSlot slot;
        double distance;
    };
    std::vector<Candidate> candidates;
    const ScreenPoint middle{camera.width() / 2, camera.height() / 2};
    // Down the pyramid from the whole world, each copy of it in turn.
    const auto visit = [&](auto& self, int z, int column, int row) -> void {
        const double count = double(1 << z);
        Polygon part = clipped(groundPolygon, true, column / count, false);
        part = clipped(part, true, (column + 1) / count, true);
        part = clipped(part, false, row / count, false);
        part = clipped(part, false, (row + 1) / count, true);
        if (part.size() < 3) return;
        double nearest = std::numeric_limits<double>::infinity();
        WorldPoint centroid;
        for (const WorldPoint& p : part) {
            nearest = std::min(nearest, camera.depth(p));
            centroid = {centroid.x + p.x / part.size(), centroid.y + p.y / part.size()};
        }
        const int lower = int(std::lround(detailFalloff * std::log2(std::max(nearest, 1.0))));
        if (z < tileZoom - lower) {
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) self(self, z + 1, 2 * column + dx, 2 * row + dy);
            return;
        }
        const int x = ((column % (1 << z)) + (1 << z)) % (1 << z);
        const ScreenPoint at = camera.toScreen(centroid);
        candidates.push_back({{{z, x, row}, column}, std::hypot(at.x - middle.x, at.y - middle.y)});
    };
    for (int copy = int(std::floor(west.x)); copy < int(std::ceil(east.x)); ++copy) visit(visit, 0, copy, 0);

    std::ranges::stable_sort(candidates, {}, &Candidate::distance);
    std::vector<TileSlot> slots;
    slots.reserve(candidates.size());
    for (const Candidate& candidate : candidates) slots.push_back(candidate.slot);
    return slots;
}

}  // namespace

std::vector<TileSlot> visibleTiles(const MapCamera& camera, int tileZoom) {
    const double w = camera.width();
    const double h = camera.height();
    if (w <= 0 || h <= 0) return {};
    if (camera.state().tilt != 0) return tiltedTiles(camera, tileZoom);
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
