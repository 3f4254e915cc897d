#pragma once

#include "Valdrun/map/GeoTypes.h"

namespace valdrun::map {

// A point of the Web Mercator plane in world units: the whole world is the
// square from (0, 0) at 180° W and the projection's northern edge to (1, 1) at
// 180° E and its southern edge. Pixels at zoom z are world units × 256 × 2^z.
struct WorldPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const WorldPoint&, const WorldPoint&) = default;
};

namespace WebMercator {

inline constexpr double tileSize = 256;
// The latitude at which the projected world becomes a square.
inline constexpr double maximumLatitude = 85.05112877980659;
// The WGS 84 equatorial radius the projection uses, in metres.
inline constexpr double earthRadius = 6378137.0;

double clampLatitude(double latitude);
// Into [-180, 180).
double wrapLongitude(double longitude);

// Latitude is clamped to the projection's range; longitude is taken as given, so
// 190° lands at x > 1 (callers wrap when they need to).
WorldPoint project(const GeoCoordinate& coordinate);
GeoCoordinate unproject(const WorldPoint& point);

// Width and height of the world in pixels at a (fractional) zoom level.
double worldSize(double zoom);

// Pixel position at a zoom level, and back.
WorldPoint toPixel(const GeoCoordinate& coordinate, double zoom);
GeoCoordinate fromPixel(const WorldPoint& pixel, double zoom);

// Ground metres covered by one pixel at a latitude and zoom level.
double metersPerPixel(double latitude, double zoom);

}  // namespace WebMercator
}  // namespace valdrun::map
