/*
 * Converts between the Web Mercator world plane and view pixels for a flat or tilted, turned
 * camera, and applies the user's pans, zooms, turns and tilts. Each state passes through
 * clamped(), so setState, setViewport, keepUnder and tiltBy all leave it in range. A world point
 * becomes a pixel offset from the centre (scaled by worldSize, turned by the bearing) and then
 * goes through the Lean's perspective divide; groundOffset and groundAt run those steps backwards.
 * worldToScreen folds the same steps into one Homography, which ringToScreen and lineToScreen use
 * to cut shapes at a depth before projecting them.
 */
#include "Valdrun/map/MapCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace valdrun::map {

namespace {

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// std::fmod keeps the dividend's sign, so −90 gives −90 and then 270; a tiny negative such as
// −1e−20 plus 360 rounds to exactly 360, which the last line turns into 0 to keep the range [0,
// 360).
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

// The angle is negated so that the bearing's direction ends up pointing up: bearing 90 gives cos
// 0, sin −1, and the east offset (1, 0) turns to (0, −1), straight up the view.
Turn turnFor(double bearing) {
    const double a = radians(-bearing);
    return {std::cos(a), std::sin(a)};
}

ScreenPoint turned(double x, double y, const Turn& turn) {
    return {x * turn.cos - y * turn.sin, x * turn.sin + y * turn.cos};
}

ScreenPoint turned(double x, double y, double bearing) { return turned(x, y, turnFor(bearing)); }

// The lean of a tilted camera and its distance to the ground point at the
// view's centre: a ground offset (u, v) from the centre (v down the view) is
// seen at (u, v·cos) / depth from the centre, depth = 1 − v·sin / distance.
struct Lean {
    double sin = 0, cos = 1, distance = 1;

    // v grows down the view, towards the camera: v > 0 gives a depth below 1 (nearer), v < 0 above
    // 1, and v = distance / sin gives 0, the plane of the camera.
    double depth(double v) const { return 1 - v * sin / distance; }
};

// The depth at the far line: far enough that the ground beyond is a few
// pixels under the horizon, never beyond a few worlds across (at low zooms
// the ground beyond would be world after world of the same tiles).
constexpr double farthestDepth = 256;
constexpr double worldsAcrossTheFarLine = 4;
// Nearer than this, a point counts as behind the camera.
constexpr double nearestDepth = 1e-3;

}  // namespace

// No guard on a zero weight; the callers in this file map only points whose weight is at least
// shapeCut.
ScreenPoint Homography::map(double x, double y) const {
    const double w = weight(x, y);
    return {(m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w};
}

// The inverse as the adjugate over the determinant, expanded along the first row (c0, c1, c2 are
// its cofactors); a singular or non-finite matrix gives the default-constructed identity.
Homography Homography::inverted() const {
    const auto& a = m;
    const double c0 = a[4] * a[8] - a[5] * a[7], c1 = a[5] * a[6] - a[3] * a[8], c2 = a[3] * a[7] - a[4] * a[6];
    const double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
    if (det == 0 || !std::isfinite(det)) return {};
    return {{c0 / det, (a[2] * a[7] - a[1] * a[8]) / det, (a[1] * a[5] - a[2] * a[4]) / det,
             c1 / det, (a[0] * a[8] - a[2] * a[6]) / det, (a[2] * a[3] - a[0] * a[5]) / det,
             c2 / det, (a[1] * a[6] - a[0] * a[7]) / det, (a[0] * a[4] - a[1] * a[3]) / det}};
}

// The row-major product this · first, so mapping a point with the result applies `first`, then
// `this`.
Homography Homography::operator*(const Homography& first) const {
    Homography product;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            product.m[row * 3 + column] = m[row * 3] * first.m[column] + m[row * 3 + 1] * first.m[3 + column] +
                                          m[row * 3 + 2] * first.m[6 + column];
    return product;
}

void MapCamera::setState(const CameraState& state) { state_ = clamped(state); }

void MapCamera::setViewport(double width, double height) {
    width_ = std::max(0.0, width);
    height_ = std::max(0.0, height);
    state_ = clamped(state_);
}

// log2(height / tileSize) is the zoom at which the world is as tall as the view (a view two tiles
// tall gives 1); never below 0, so a view shorter than a tile still starts at zoom 0.
double MapCamera::minimumZoom() const { return std::max(0.0, std::log2(height_ / WebMercator::tileSize)); }

// The order matters: zoom is clamped before halfHeight, half the view's height in world units, is
// taken from it. When that half reaches 0.5 the world cannot cover the view and the centre is held
// at the middle. x is wrapped by its floor, so −0.25 becomes 0.75.
CameraState MapCamera::clamped(CameraState state) const {
    state.tilt = std::isfinite(state.tilt) ? std::clamp(state.tilt, 0.0, maximumTilt) : 0;
    if (!std::isfinite(state.zoom)) state.zoom = maximumZoom;
    state.zoom = std::clamp(state.zoom, minimumZoom(), maximumZoom);
    if (!std::isfinite(state.center.x) || !std::isfinite(state.center.y)) state.center = {0.5, 0.5};
    state.center.x -= std::floor(state.center.x);
    const double halfHeight = height_ / 2 / WebMercator::worldSize(state.zoom);
    state.center.y = halfHeight >= 0.5 ? 0.5 : std::clamp(state.center.y, halfHeight, 1 - halfHeight);
    state.bearing = std::isfinite(state.bearing) ? normalizedBearing(state.bearing) : 0;
    return state;
}

// Each span gives the zoom at which it exactly fills its side, and the smaller zoom fits both. A
// zero span gives infinity, so a zero-sized region ends at maximumZoom through clamped(). Example:
// a 90° longitude span needs the world four view widths wide, log2(4 · width / tileSize).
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
    // Latitude spans are measured in projected y about the clamped centre, since Mercator
    // stretches them unequally; y grows southward, so bottom exceeds top for any positive span.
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

// Inverts cameraFor for the flat view; north and south are taken at projected y clamped to [0, 1],
// so a view reaching past a pole reports the pole.
GeoRegion MapCamera::region() const {
    const double size = worldSize();
    const GeoCoordinate center = WebMercator::unproject(state_.center);
    const double halfHeight = height_ / 2 / size;
    const double north = WebMercator::unproject({0, std::max(0.0, state_.center.y - halfHeight)}).latitude;
    const double south = WebMercator::unproject({0, std::min(1.0, state_.center.y + halfHeight)}).latitude;
    // Latitude stretches towards the poles: the shorter half, taken both ways,
    // is the span that cameraFor() fits back into the same height.
    const double halfSpan = std::min(north - center.latitude, center.latitude - south);
    // The longitude span is the view's width in world units times 360, capped at one full world.
    return {{center.latitude, WebMercator::wrapLongitude(center.longitude)},
            2 * halfSpan,
            std::min(360.0, width_ / size * 360)};
}

namespace {

// The Lean's distance is the focal length: the camera stands that many pixels from the ground
// point at the view's centre.
Lean leanOf(double tilt, double focalLength) {
    const double a = radians(tilt);
    return {std::sin(a), std::cos(a), focalLength};
}

}  // namespace

// The lower bound of 1 keeps Lean::depth from dividing by zero on an empty view.
double MapCamera::focalLength() const {
    // Three quarters of the view's diagonal: a field of view of about 67°
    // across the diagonal, as a common camera lens shows.
    return std::max(1.0, 0.75 * std::hypot(width_, height_));
}

// As v goes to minus infinity up the view, v·cos / (1 − v·sin / distance) tends to −distance·cos /
// sin, the horizon's offset from the centre.
double MapCamera::horizonY() const {
    if (state_.tilt == 0) return -std::numeric_limits<double>::infinity();
    const Lean lean = leanOf(state_.tilt, focalLength());
    return height_ / 2 - lean.distance * lean.cos / lean.sin;
}

double MapCamera::depth(const WorldPoint& point) const {
    if (state_.tilt == 0) return 1;
    const double size = worldSize();
    const ScreenPoint offset =
        turned((point.x - state_.center.x) * size, (point.y - state_.center.y) * size, state_.bearing);
    return leanOf(state_.tilt, focalLength()).depth(offset.y);
}

// At depth d a view's width covers d·width pixels of ground, so this is the depth at which the far
// line spans four worlds; for worldSize 1024 and width 1024 that is 4, kept between 2 and
// farthestDepth.
double MapCamera::farDepth() const {
    if (state_.tilt == 0) return 1;
    return std::clamp(worldsAcrossTheFarLine * worldSize() / std::max(width_, 1.0), 2.0, farthestDepth);
}

// Since farDepth is at least 2 when tilted, (1/d − 1) lies between −1/2 and −1: the far line sits
// above the centre, between halfway to the horizon and the horizon.
double MapCamera::farLineY() const {
    if (state_.tilt == 0) return -std::numeric_limits<double>::infinity();
    const Lean lean = leanOf(state_.tilt, focalLength());
    // A ground point at depth d lies (distance·cos / sin)·(1/d − 1) below the centre.
    return height_ / 2 + lean.distance * lean.cos / lean.sin * (1 / farDepth() - 1);
}

// Flat, depth and farDepth are both 1, so every point counts as drawn.
bool MapCamera::isOnDrawnGround(const WorldPoint& point) const {
    const double d = depth(point);
    return d > nearestDepth && d <= farDepth();
}

// At or above the horizon `across` is not positive; the negated test also rejects NaN. x is scaled
// back by the depth because the view divides it by that depth.
std::optional<ScreenPoint> MapCamera::groundOffset(const ScreenPoint& point, double tilt) const {
    const double x = point.x - width_ / 2, y = point.y - height_ / 2;
    if (tilt == 0) return ScreenPoint{x, y};
    const Lean lean = leanOf(tilt, focalLength());
    // y = v·cos / (1 − v·sin / distance), solved for v.
    const double across = lean.cos + y * lean.sin / lean.distance;
    if (!(across > 1e-9)) return std::nullopt;
    const double v = y / across;
    return ScreenPoint{x * lean.depth(v), v};
}

// The flat case skips the Lean so that flat numbers are exactly the plain ones; a tilted point
// behind the camera gives a meaningless result, not none.
ScreenPoint MapCamera::toScreen(const WorldPoint& point) const {
    const double size = worldSize();
    const ScreenPoint offset =
        turned((point.x - state_.center.x) * size, (point.y - state_.center.y) * size, state_.bearing);
    if (state_.tilt == 0) return {width_ / 2 + offset.x, height_ / 2 + offset.y};
    const Lean lean = leanOf(state_.tilt, focalLength());
    const double d = lean.depth(offset.y);
    return {width_ / 2 + offset.x / d, height_ / 2 + offset.y * lean.cos / d};
}

// The turn is worked out once for the whole batch rather than per point.
std::vector<ScreenPoint> MapCamera::toScreen(std::span<const WorldPoint> points) const {
    const double size = worldSize();
    const Turn turn = turnFor(state_.bearing);
    std::vector<ScreenPoint> screen;
    screen.reserve(points.size());
    if (state_.tilt == 0) {
        for (const WorldPoint& point : points) {
            const ScreenPoint offset =
                turned((point.x - state_.center.x) * size, (point.y - state_.center.y) * size, turn);
            screen.push_back({width_ / 2 + offset.x, height_ / 2 + offset.y});
        }
        return screen;
    }
    const Lean lean = leanOf(state_.tilt, focalLength());
    for (const WorldPoint& point : points) {
        const ScreenPoint offset = turned((point.x - state_.center.x) * size, (point.y - state_.center.y) * size, turn);
        const double d = lean.depth(offset.y);
        screen.push_back({width_ / 2 + offset.x / d, height_ / 2 + offset.y * lean.cos / d});
    }
    return screen;
}

// The result is not wrapped: a point off the world's edge gives x outside [0, 1).
std::optional<WorldPoint> MapCamera::groundAt(const ScreenPoint& point) const {
    const auto offset = groundOffset(point, state_.tilt);
    if (!offset) return std::nullopt;
    const double size = worldSize();
    const ScreenPoint world = turned(offset->x, offset->y, -state_.bearing);
    return WorldPoint{state_.center.x + world.x / size, state_.center.y + world.y / size};
}

// Clamping y to the far line keeps the point below the horizon, so groundAt always has a value
// here; flat, the far line is minus infinity and y is unchanged.
WorldPoint MapCamera::toWorld(const ScreenPoint& point) const {
    return *groundAt({point.x, std::max(point.y, farLineY())});
}

std::array<WorldPoint, 4> MapCamera::visibleGround() const {
    const double top = std::max(0.0, farLineY());
    return {toWorld({0, top}), toWorld({width_, top}), toWorld({width_, height_}), toWorld({0, height_})};
}

// Depth is 1 − k·v with k = sin / distance, affine like u and v, so it is the third row and
// weight() returns a point's depth. Flat, k is 0, the third row is (0, 0, 1) and the map is the
// plain turn, scale and shift.
Homography MapCamera::worldToScreen() const {
    // The ground offset (u, v) of a world point is affine in it; the view
    // point is (u + w·width/2, v·cos + w·height/2) / w with w its depth.
    const double size = worldSize();
    const Turn turn = turnFor(state_.bearing);
    const double uX = size * turn.cos, uY = -size * turn.sin;
    const double vX = size * turn.sin, vY = size * turn.cos;
    const double u0 = -(uX * state_.center.x + uY * state_.center.y);
    const double v0 = -(vX * state_.center.x + vY * state_.center.y);
    const Lean lean = state_.tilt == 0 ? Lean{} : leanOf(state_.tilt, focalLength());
    const double k = lean.sin / lean.distance;
    const double wX = -k * vX, wY = -k * vY, w0 = 1 - k * v0;
    const double cx = width_ / 2, cy = height_ / 2;
    return {{uX + cx * wX, uY + cx * wY, u0 + cx * w0,
             lean.cos * vX + cy * wX, lean.cos * vY + cy * wY, lean.cos * v0 + cy * w0,
             wX, wY, w0}};
}

namespace {

// Nearer than this a shape is cut off: it lies far below the view there
// (the view's bottom edge is at about half the centre's depth), and its
// points would be drawn ever farther away.
constexpr double shapeCut = 0.05;

// The point where the segment from `a` to `b` reaches the depth of the cut.
WorldPoint atTheCut(const WorldPoint& a, double aDepth, const WorldPoint& b, double bDepth) {
    // Depth is affine in the world point, so linear interpolation between the two points reaches
    // shapeCut exactly at t; callers pass only segments whose ends straddle the cut, so the depths
    // differ.
    const double t = (aDepth - shapeCut) / (aDepth - bDepth);
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

}  // namespace

// Each edge from a to the next point (the last wraps to the first, closing the ring) keeps a when
// it is in front and adds the crossing point when the edge passes the cut, so the kept part stays
// a closed polygon.
std::vector<ScreenPoint> MapCamera::ringToScreen(std::span<const WorldPoint> ring) const {
    const Homography toView = worldToScreen();
    std::vector<ScreenPoint> screen;
    screen.reserve(ring.size() + 2);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const WorldPoint& a = ring[i];
        const WorldPoint& b = ring[(i + 1) % ring.size()];
        const double aDepth = toView.weight(a.x, a.y), bDepth = toView.weight(b.x, b.y);
        if (aDepth >= shapeCut) screen.push_back(toView.map(a.x, a.y));
        if ((aDepth >= shapeCut) != (bDepth >= shapeCut)) {
            const WorldPoint cut = atTheCut(a, aDepth, b, bDepth);
            screen.push_back(toView.map(cut.x, cut.y));
        }
    }
    return screen;
}

// A crossing into the front opens a run with the cut point and a crossing out closes it with one:
// behind, front, front, behind gives one run [cut, p1, p2, cut]. Runs under two points, such as a
// line whose only front point is its first, are dropped.
std::vector<std::vector<ScreenPoint>> MapCamera::lineToScreen(std::span<const WorldPoint> points,
                                                              double shiftX) const {
    const Homography toView = worldToScreen();
    std::vector<std::vector<ScreenPoint>> runs;
    bool inRun = false;
    WorldPoint previous;
    double previousDepth = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const WorldPoint p{points[i].x + shiftX, points[i].y};
        const double d = toView.weight(p.x, p.y);
        const bool inFront = d >= shapeCut;
        if (i > 0 && inFront != (previousDepth >= shapeCut)) {
            const WorldPoint cut = atTheCut(previous, previousDepth, p, d);
            if (!inRun) runs.emplace_back();
            runs.back().push_back(toView.map(cut.x, cut.y));
            inRun = !inRun;
        }
        if (inFront) {
            if (!inRun) runs.emplace_back();
            inRun = true;
            runs.back().push_back(toView.map(p.x, p.y));
        }
        previous = p;
        previousDepth = d;
    }
    std::erase_if(runs, [](const auto& run) { return run.size() < 2; });
    return runs;
}

// Shifts by whole worlds to within half a world of the centre: centre x 0.1 and point x 0.9 give
// round(0.8) = 1, so x −0.1.
WorldPoint MapCamera::nearestCopy(const WorldPoint& point) const {
    return {point.x - std::round(point.x - state_.center.x), point.y};
}

// Solves for the centre that puts `world` under `anchor`; clamped() may then move that centre,
// near the world's top or bottom edge, so the point ends up only near the anchor.
bool MapCamera::keepUnder(const WorldPoint& world, const ScreenPoint& anchor, double zoom, double bearing,
                          double tilt) {
    const auto offset = groundOffset(anchor, tilt);
    if (!offset) return false;
    const double size = WebMercator::worldSize(zoom);
    const ScreenPoint turnedBack = turned(offset->x, offset->y, -bearing);
    state_ = clamped({{world.x - turnedBack.x / size, world.y - turnedBack.y / size}, zoom, bearing, tilt});
    return true;
}

// Drags the point (dx, dy) up and left of the centre onto the centre, moving the content by (dx,
// dy).
void MapCamera::panBy(double dx, double dy) {
    drag({width_ / 2 - dx, height_ / 2 - dy}, {width_ / 2, height_ / 2});
}

// Both ends are checked against the far line before the ground point under `from` is taken.
bool MapCamera::drag(const ScreenPoint& from, const ScreenPoint& to) {
    const double farLine = farLineY();
    if (from.y < farLine || to.y < farLine) return false;
    const auto world = groundAt(from);
    return world && keepUnder(*world, to, state_.zoom, state_.bearing, state_.tilt);
}

// An anchor above the far line has no reliable ground point, so the centre is used instead.
void MapCamera::zoomBy(double delta, const ScreenPoint& anchor) {
    const double zoom = std::clamp(state_.zoom + delta, minimumZoom(), maximumZoom);
    const ScreenPoint at = anchor.y < farLineY() ? ScreenPoint{width_ / 2, height_ / 2} : anchor;
    keepUnder(toWorld(at), at, zoom, state_.bearing, state_.tilt);
}

// As in zoomBy, an anchor above the far line gives way to the centre.
void MapCamera::rotateBy(double degrees, const ScreenPoint& anchor) {
    const ScreenPoint at = anchor.y < farLineY() ? ScreenPoint{width_ / 2, height_ / 2} : anchor;
    keepUnder(toWorld(at), at, state_.zoom, normalizedBearing(state_.bearing + degrees), state_.tilt);
}

// Only the tilt changes, so the ground point at the view's centre stays put; clamped() keeps the
// tilt in [0, maximumTilt].
void MapCamera::tiltBy(double degrees) {
    CameraState state = state_;
    state.tilt += degrees;
    state_ = clamped(state);
}

double MapCamera::pixelsForMeters(double meters, double latitude) const {
    return meters / WebMercator::metersPerPixel(latitude, state_.zoom);
}

double MapCamera::metersPerPixel() const {
    return WebMercator::metersPerPixel(WebMercator::unproject(state_.center).latitude, state_.zoom);
}

// dx is taken the shorter way round: 0.9 − 0.1 = 0.8 becomes −0.2, heading west across the edge,
// so the result's x may leave [0, 1). The turn is folded into [−180, 180]: from 350 to 10, fmod
// gives −340 and then +20.
CameraState interpolate(const CameraState& from, const CameraState& to, double progress) {
    double dx = to.center.x - from.center.x;
    dx -= std::round(dx);
    double turn = std::fmod(to.bearing - from.bearing, 360);
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    return {{from.center.x + dx * progress, from.center.y + (to.center.y - from.center.y) * progress},
            from.zoom + (to.zoom - from.zoom) * progress,
            normalizedBearing(from.bearing + turn * progress),
            from.tilt + (to.tilt - from.tilt) * progress};
}

}  // namespace valdrun::map
