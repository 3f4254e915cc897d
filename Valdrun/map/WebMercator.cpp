/*
 * Converts between latitude/longitude and the Web Mercator plane, in world units and in pixels at
 * a zoom level. project and unproject map to and from the unit square, toPixel and fromPixel scale
 * by worldSize (256 × 2^zoom), and metersPerPixel gives the ground scale.
 */
#include "Valdrun/map/WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace valdrun::map {

bool isDrawable(const GeoCoordinate& coordinate) {
    return std::isfinite(coordinate.latitude) && std::isfinite(coordinate.longitude) &&
           std::abs(coordinate.latitude) <= 90 && std::abs(coordinate.longitude) <= 180;
}

namespace WebMercator {

namespace {
constexpr double degrees = std::numbers::pi / 180;
}

double clampLatitude(double latitude) { return std::clamp(latitude, -maximumLatitude, maximumLatitude); }

double wrapLongitude(double longitude) {
    // fmod keeps the sign of its argument, so -190 gives fmod(-10, 360) = -10, then 350, then 170;
    // 180 gives -180.
    double wrapped = std::fmod(longitude + 180, 360);
    if (wrapped < 0) wrapped += 360;
    return wrapped - 180;
}

WorldPoint project(const GeoCoordinate& coordinate) {
    // Clamping keeps tan finite, since at ±90° the logarithm would be infinite.
    const double phi = clampLatitude(coordinate.latitude) * degrees;
    return {(coordinate.longitude + 180) / 360,
            0.5 - std::log(std::tan(std::numbers::pi / 4 + phi / 2)) / (2 * std::numbers::pi)};
}

GeoCoordinate unproject(const WorldPoint& point) {
    const double mercatorY = (0.5 - point.y) * 2 * std::numbers::pi;
    return {(2 * std::atan(std::exp(mercatorY)) - std::numbers::pi / 2) / degrees, point.x * 360 - 180};
}

double worldSize(double zoom) { return tileSize * std::exp2(zoom); }

WorldPoint toPixel(const GeoCoordinate& coordinate, double zoom) {
    const WorldPoint world = project(coordinate);
    const double size = worldSize(zoom);
    return {world.x * size, world.y * size};
}

GeoCoordinate fromPixel(const WorldPoint& pixel, double zoom) {
    const double size = worldSize(zoom);
    return unproject({pixel.x / size, pixel.y / size});
}

double metersPerPixel(double latitude, double zoom) {
    // A pixel's ground width shrinks with cos(latitude): at 60° it is half of that at the equator.
    return std::cos(clampLatitude(latitude) * degrees) * 2 * std::numbers::pi * earthRadius / worldSize(zoom);
}

}  // namespace WebMercator
}  // namespace valdrun::map
