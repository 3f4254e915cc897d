#include "Valdrun/map/Graticule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace valdrun::map {

Graticule graticuleFor(const MapCamera& camera, double minimumSpacing) {
    Graticule graticule;
    const double w = camera.width(), h = camera.height();
    if (w <= 0 || h <= 0) return graticule;

    static constexpr std::array steps{30.0, 20.0, 10.0, 5.0,   2.0,   1.0,    0.5,    0.2,    0.1,
                                      0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002, 0.0001};
    const double pixelsPerDegree = camera.worldSize() / 360;
    graticule.stepDegrees = steps.front();
    for (const double step : steps) {
        if (step * pixelsPerDegree < minimumSpacing) break;
        graticule.stepDegrees = step;
    }

    const std::array corners = camera.visibleGround();
    const auto [west, east] = std::ranges::minmax(corners, {}, &WorldPoint::x);
    const auto [north, south] = std::ranges::minmax(corners, {}, &WorldPoint::y);
    const double step = graticule.stepDegrees;

    const double westLongitude = west.x * 360 - 180, eastLongitude = east.x * 360 - 180;
    for (double k = std::ceil(westLongitude / step); k * step <= eastLongitude; ++k)
        graticule.meridianXs.push_back((k * step + 180) / 360);

    const double northLatitude = WebMercator::unproject({0, std::max(0.0, north.y)}).latitude;
    const double southLatitude = WebMercator::unproject({0, std::min(1.0, south.y)}).latitude;
    for (double k = std::ceil(southLatitude / step); k * step <= northLatitude; ++k)
        graticule.parallelYs.push_back(WebMercator::project({k * step, 0}).y);
    return graticule;
}

std::optional<GraticuleSpan> spanOnGround(const MapCamera& camera, bool meridian, double at) {
    const std::array ground = camera.visibleGround();
    // The ground is convex: the line meets its edges at most twice.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (std::size_t i = 0; i < ground.size(); ++i) {
        const WorldPoint& a = ground[i];
        const WorldPoint& b = ground[(i + 1) % ground.size()];
        const double aAcross = meridian ? a.x : a.y, bAcross = meridian ? b.x : b.y;
        if ((aAcross - at) * (bAcross - at) > 0 || aAcross == bAcross) continue;
        const double t = (at - aAcross) / (bAcross - aAcross);
        const double along = meridian ? a.y + t * (b.y - a.y) : a.x + t * (b.x - a.x);
        low = std::min(low, along);
        high = std::max(high, along);
    }
    if (meridian) {
        low = std::max(low, 0.0);
        high = std::min(high, 1.0);
    }
    if (!(low < high)) return std::nullopt;
    return GraticuleSpan{low, high};
}

}  // namespace valdrun::map
