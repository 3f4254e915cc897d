/*
 * Reduces a line to what the view can show, in two passes. The first keeps a point only when its
 * pixel differs from those of the last eight vertices kept. The second walks the kept vertices
 * pair by pair and groups the segments that reach `area` into runs.
 */
#include "Valdrun/map/LineInView.h"

#include <algorithm>
#include <cmath>

namespace valdrun::map {

namespace {

constexpr std::size_t recentVertices = 8;

bool samePixel(const ScreenPoint& a, const ScreenPoint& b) {
    return std::floor(a.x) == std::floor(b.x) && std::floor(a.y) == std::floor(b.y);
}

// A bounding-box test, edges included: it may keep a segment that passes a corner of `area`
// without entering it, but never drops one that enters.
bool meets(const ScreenPoint& a, const ScreenPoint& b, const ViewArea& area) {
    return std::max(a.x, b.x) >= area.left && std::min(a.x, b.x) <= area.right && std::max(a.y, b.y) >= area.top &&
           std::min(a.y, b.y) <= area.bottom;
}

}  // namespace

std::vector<std::vector<ScreenPoint>> lineInView(std::span<const ScreenPoint> points, const ViewArea& area) {
    std::vector<ScreenPoint> vertices;
    vertices.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool last = i + 1 == points.size();
        const std::size_t recent = std::min(vertices.size(), recentVertices);
        const bool seen = std::any_of(vertices.end() - std::ptrdiff_t(recent), vertices.end(),
                                      [&](const ScreenPoint& vertex) { return samePixel(vertex, points[i]); });
        if (seen) {
            // A last point in a seen pixel replaces the last vertex, so the line still ends on it;
            // when only the first vertex was kept, the point is appended, giving the run two
            // vertices.
            if (last && vertices.size() > 1) vertices.back() = points[i];
            if (!last || vertices.size() > 1) continue;
        }
        vertices.push_back(points[i]);
    }

    std::vector<std::vector<ScreenPoint>> runs;
    bool inRun = false;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        if (!meets(vertices[i], vertices[i + 1], area)) {
            inRun = false;
            continue;
        }
        if (!inRun) runs.push_back({vertices[i]});
        inRun = true;
        runs.back().push_back(vertices[i + 1]);
    }
    return runs;
}

}  // namespace valdrun::map
