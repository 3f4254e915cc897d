#include "Valdrun/map/MapCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace valdrun::map {

namespace {

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180; }

double normalizedBearing(double bearing) {
    double b = std::fmod(bearing, 360);
    if (b < 0) b += 360;
    return b == 360 ? 0 : b;
}

// Screen axes point right and down; the map is turned anticlockwise by the
// bearing so that the bearing's direction points up.
struct Turn {
    double cos, sin;
};

Turn turnFor(double bearing) {
    const double a = radians(-bearing);
    return {std::cos(a), std::sin(a)};
}

ScreenPoint turned(double x, double y, const Turn& turn) {
    return {x * turn.cos - y * turn.sin, x * turn.sin + y * turn.cos};
}

ScreenPoint turned(double x, double y, double bearing) { return turned(x, y, turnFor(bearing)); }

}  // namespace

void MapCamera::setState(const CameraState& state) { state_ = clamped(state); }

void MapCamera::setViewport(double width, double height) {
    width_ = std::max(0.0, width);
    height_ = std::max(0.0, height);
    state_ = clamped(state_);
}

double MapCamera::minimumZoom() const { return std::max(0.0, std::log2(height_ / WebMercator::tileSize)); }

CameraState MapCamera::clamped(CameraState state) const {
    if (!std::isfinite(state.zoom)) state.zoom = maximumZoom;
    state.zoom = std::clamp(state.zoom, minimumZoom(), maximumZoom);
    if (!std::isfinite(state.center.x) || !std::isfinite(state.center.y)) state.center = {0.5, 0.5};
    state.center.x -= std::floor(state.center.x);
    const double halfHeight = height_ / 2 / WebMercator::worldSize(state.zoom);
    state.center.y = halfHeight >= 0.5 ? 0.5 : std::clamp(state.center.y, halfHeight, 1 - halfHeight);
    state.bearing = std::isfinite(state.bearing) ? normalizedBearing(state.bearing) : 0;
    return state;
}

std::optional<CameraState> MapCamera::cameraFor(const GeoRegion& region) const {
    const double values[] = {region.center.latitude, region.center.longitude, region.latitudeDelta,
                             region.longitudeDelta};
    if (!std::ranges::all_of(values, [](double v) { return std::isfinite(v); })) return std::nullopt;
    if (region.latitudeDelta < 0 || region.longitudeDelta < 0) return std::nullopt;

    const GeoCoordinate center{WebMercator::clampLatitude(region.center.latitude),
                               WebMercator::wrapLongitude(region.center.longitude)};
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    const double longitudeDelta = std::min(region.longitudeDelta, 360.0);
    const double zoomForWidth = longitudeDelta > 0
                                    ? std::log2(width_ / (longitudeDelta / 360) / WebMercator::tileSize)
                                    : unbounded;
    const double top = WebMercator::project({center.latitude + region.latitudeDelta / 2, 0}).y;
    const double bottom = WebMercator::project({center.latitude - region.latitudeDelta / 2, 0}).y;
    const double zoomForHeight =
        bottom > top ? std::log2(height_ / (bottom - top) / WebMercator::tileSize) : unbounded;

    CameraState camera;
    camera.center = WebMercator::project(center);
    camera.zoom = std::min(zoomForWidth, zoomForHeight);
    camera.bearing = state_.bearing;
    return clamped(camera);
}

GeoRegion MapCamera::region() const {
    const double size = worldSize();
    const GeoCoordinate center = WebMercator::unproject(state_.center);
    const double halfHeight = height_ / 2 / size;
    const double north = WebMercator::unproject({0, std::max(0.0, state_.center.y - halfHeight)}).latitude;
    const double south = WebMercator::unproject({0, std::min(1.0, state_.center.y + halfHeight)}).latitude;
    // Latitude stretches towards the poles: the shorter half, taken both ways,
    // is the span that cameraFor() fits back into the same height.
    const double halfSpan = std::min(north - center.latitude, center.latitude - south);
    return {{center.latitude, WebMercator::wrapLongitude(center.longitude)},
            2 * halfSpan,
            std::min(360.0, width_ / size * 360)};
}

ScreenPoint MapCamera::toScreen(const WorldPoint& point) const {
    const double size = worldSize();
    const ScreenPoint offset =
        turned((point.x - state_.center.x) * size, (point.y - state_.center.y) * size, state_.bearing);
    return {width_ / 2 + offset.x, height_ / 2 + offset.y};
}

std::vector<ScreenPoint> MapCamera::toScreen(std::span<const WorldPoint> points) const {
    const double size = worldSize();
    const Turn turn = turnFor(state_.bearing);
    std::vector<ScreenPoint> screen;
    screen.reserve(points.size());
    for (const WorldPoint& point : points) {
        const ScreenPoint offset = turned((point.x - state_.center.x) * size, (point.y - state_.center.y) * size, turn);
        screen.push_back({width_ / 2 + offset.x, height_ / 2 + offset.y});
    }
    return screen;
}

WorldPoint MapCamera::toWorld(const ScreenPoint& point) const {
    const double size = worldSize();
    const ScreenPoint offset = turned(point.x - width_ / 2, point.y - height_ / 2, -state_.bearing);
    return {state_.center.x + offset.x / size, state_.center.y + offset.y / size};
}

WorldPoint MapCamera::nearestCopy(const WorldPoint& point) const {
    return {point.x - std::round(point.x - state_.center.x), point.y};
}

void MapCamera::keepUnder(const WorldPoint& world, const ScreenPoint& anchor, double zoom, double bearing) {
    const double size = WebMercator::worldSize(zoom);
    const ScreenPoint offset = turned(anchor.x - width_ / 2, anchor.y - height_ / 2, -bearing);
    state_ = clamped({{world.x - offset.x / size, world.y - offset.y / size}, zoom, bearing});
}

void MapCamera::panBy(double dx, double dy) {
    keepUnder(toWorld({width_ / 2 - dx, height_ / 2 - dy}), {width_ / 2, height_ / 2}, state_.zoom,
              state_.bearing);
}

void MapCamera::zoomBy(double delta, const ScreenPoint& anchor) {
    const double zoom = std::clamp(state_.zoom + delta, minimumZoom(), maximumZoom);
    keepUnder(toWorld(anchor), anchor, zoom, state_.bearing);
}

void MapCamera::rotateBy(double degrees, const ScreenPoint& anchor) {
    keepUnder(toWorld(anchor), anchor, state_.zoom, normalizedBearing(state_.bearing + degrees));
}

double MapCamera::pixelsForMeters(double meters, double latitude) const {
    return meters / WebMercator::metersPerPixel(latitude, state_.zoom);
}

double MapCamera::metersPerPixel() const {
    return WebMercator::metersPerPixel(WebMercator::unproject(state_.center).latitude, state_.zoom);
}

CameraState interpolate(const CameraState& from, const CameraState& to, double progress) {
    double dx = to.center.x - from.center.x;
    dx -= std::round(dx);
    double turn = std::fmod(to.bearing - from.bearing, 360);
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    return {{from.center.x + dx * progress, from.center.y + (to.center.y - from.center.y) * progress},
            from.zoom + (to.zoom - from.zoom) * progress,
            normalizedBearing(from.bearing + turn * progress)};
}

}  // namespace valdrun::map
