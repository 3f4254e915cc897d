#pragma once

#include "Valdrun/map/GeoTypes.h"
#include "Valdrun/map/WebMercator.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace valdrun::map {

// A point of the view in pixels, (0, 0) at its top left.
struct ScreenPoint {
    double x = 0;
    double y = 0;
};

// Where the map looks: the world point at the view's centre, the zoom level
// (fractional), the bearing, the compass direction at the top of the view in
// degrees clockwise from north, in [0, 360), and the tilt, how far the camera
// leans back from looking straight down, in degrees from 0 to
// MapCamera::maximumTilt.
struct CameraState {
    WorldPoint center{0.5, 0.5};
    double zoom = 0;
    double bearing = 0;
    double tilt = 0;

    friend bool operator==(const CameraState&, const CameraState&) = default;
};

// A projective map of the plane, (x, y) to (X / W, Y / H) where
// (X, Y, W) = m · (x, y, 1), m row by row: how a tilted camera shows the
// ground, and how a picture of the ground drawn for one camera is shown by
// another.
struct Homography {
    std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

    ScreenPoint map(double x, double y) const;
    // The W of a point: positive in front of the camera.
    double weight(double x, double y) const { return m[6] * x + m[7] * y + m[8]; }
    Homography inverted() const;
    // `this` after `first`.
    Homography operator*(const Homography& first) const;
};

// The camera of a map view of a given size: the conversions between world and
// view, the moves the user makes, and the regions programs set and read. Every
// state it takes is kept within what the map can show: zoom between the level
// at which the world fills the view's height and `maximumZoom`, the world kept
// over the whole height of the view, longitude wrapped, bearing in [0, 360),
// tilt in [0, maximumTilt].
//
// Tilted, the camera looks at the ground (the Web Mercator plane) from
// `focalLength()` pixels away, leaning back about the view's centre: the
// ground in perspective, the horizon a horizontal line that comes into view
// near the largest tilt on a tall view. The ground point at the view's centre
// keeps its scale across, so zoom, regions and the scale bar mean what they
// mean flat; a point's depth says how much farther (above 1) or nearer
// (below 1) it is than that one. The map draws the ground up to `farDepth()`
// (the far line) and the plain ground beyond it up to the horizon. Flat, the
// conversions are the plain ones (the same numbers as without a tilt).
class MapCamera {
public:
    // Far beyond any tile source, so that tiles are scaled up for spans down to
    // a few metres (0.002° across a view a few thousand pixels wide).
    static constexpr double maximumZoom = 22;
    // As far as the common map libraries lean: the ground ahead up to about
    // the horizon, the nearest ground still in view.
    static constexpr double maximumTilt = 60;

    const CameraState& state() const { return state_; }
    void setState(const CameraState& state);

    double width() const { return width_; }
    double height() const { return height_; }
    // Keeps centre, zoom and bearing as far as the new size allows.
    void setViewport(double width, double height);

    double minimumZoom() const;

    // The camera showing the whole region in this view, with the current
    // bearing: centred on the region's centre (latitude clamped to the
    // projection, longitude wrapped), zoomed so both spans fit, a span too
    // large or too small for the map clamped. None when a value is not finite
    // or a span is negative.
    std::optional<CameraState> cameraFor(const GeoRegion& region) const;
    // The region the (unrotated, flat) view shows, such that
    // cameraFor(region()) gives this camera back, flat; a tilted camera
    // reports the region it shows flat.
    GeoRegion region() const;

    double worldSize() const { return WebMercator::worldSize(state_.zoom); }
    // Where a world point is in the view; meaningful for points in front of
    // the camera (a depth above 0), which every point of the drawn ground is.
    ScreenPoint toScreen(const WorldPoint& point) const;
    // Many points at once, as toScreen makes each.
    std::vector<ScreenPoint> toScreen(std::span<const WorldPoint> points) const;
    // The ground point under a point of the view; tilted, a point above the
    // far line is taken at the far line, straight down the view.
    WorldPoint toWorld(const ScreenPoint& point) const;
    // The ground point under a point of the view; none above the horizon.
    std::optional<WorldPoint> groundAt(const ScreenPoint& point) const;
    // The copy of a world point (shifted by whole worlds) nearest the centre.
    WorldPoint nearestCopy(const WorldPoint& point) const;
    // World to view as one map: toScreen for every point in front of the camera.
    Homography worldToScreen() const;

    // The perspective of a tilted camera (see the class): its distance to
    // the ground point at the view's centre in pixels; the view's height
    // where the horizon is (above the view, flat); a ground point's depth (1
    // at the view's centre, 1 everywhere flat, 0 or less behind the camera);
    // the farthest depth drawn, and the height in the view where it is (the
    // far line; above the view when the view shows no farther ground).
    double focalLength() const;
    double horizonY() const;
    double depth(const WorldPoint& point) const;
    double farDepth() const;
    double farLineY() const;
    // Whether a world point lies on the ground the map draws: in front of the
    // camera and not beyond the far line.
    bool isOnDrawnGround(const WorldPoint& point) const;
    // The drawn ground the view shows, as the ground points under the view's
    // top left, top right, bottom right and bottom left corners, the top taken
    // at the far line where that is lower: a trapezoid tilted, the view's
    // rectangle (turned with the bearing) flat.
    std::array<WorldPoint, 4> visibleGround() const;

    // Shapes on the tilted ground as the view shows them, the part behind
    // the camera cut off: a closed ring of world points (a polygon, empty
    // when none of it is in front), and a line of world points shifted by
    // `shiftX` world units (in runs, cut where it passes behind).
    std::vector<ScreenPoint> ringToScreen(std::span<const WorldPoint> ring) const;
    std::vector<std::vector<ScreenPoint>> lineToScreen(std::span<const WorldPoint> points, double shiftX) const;

    // Moves the content with the pointer by a distance in view pixels.
    void panBy(double dx, double dy);
    // Moves the content so that the ground point under `from` comes under
    // `to`, as a drag does; false (and nothing moves) when either point is
    // above the far line.
    bool drag(const ScreenPoint& from, const ScreenPoint& to);
    // Zooms by `delta` levels keeping the world point under `anchor` in place
    // (a point above the far line: the view's centre).
    void zoomBy(double delta, const ScreenPoint& anchor);
    // Changes the bearing by `degrees` (the content turns the other way) keeping
    // the world point under `anchor` in place.
    void rotateBy(double degrees, const ScreenPoint& anchor);
    // Leans the camera back (positive) or towards straight down by `degrees`,
    // about the view's centre, within [0, maximumTilt].
    void tiltBy(double degrees);

    // Length on screen of a ground distance at a latitude.
    double pixelsForMeters(double meters, double latitude) const;
    // Ground metres per pixel at the view's centre.
    double metersPerPixel() const;

private:
    CameraState clamped(CameraState state) const;
    // The offset on the ground (in pixels at the camera's zoom, turned with
    // the bearing) from the view's centre to the ground point under `point`
    // for a camera of that tilt; none above the horizon.
    std::optional<ScreenPoint> groundOffset(const ScreenPoint& point, double tilt) const;
    // Places `world` under `anchor` for a camera with the given zoom, bearing
    // and tilt; false when `anchor` is above that camera's horizon.
    bool keepUnder(const WorldPoint& world, const ScreenPoint& anchor, double zoom, double bearing, double tilt);

    CameraState state_;
    double width_ = 0;
    double height_ = 0;
};

// The camera a fraction `progress` (0 to 1) of the way between two cameras: zoom
// and tilt linear, centre and bearing along the shorter way round.
CameraState interpolate(const CameraState& from, const CameraState& to, double progress);

}  // namespace valdrun::map
