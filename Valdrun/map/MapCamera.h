#pragma once

#include "Valdrun/map/GeoTypes.h"
#include "Valdrun/map/WebMercator.h"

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
// (fractional) and the bearing, the compass direction at the top of the view in
// degrees clockwise from north, in [0, 360).
struct CameraState {
    WorldPoint center{0.5, 0.5};
    double zoom = 0;
    double bearing = 0;

    friend bool operator==(const CameraState&, const CameraState&) = default;
};

// The camera of a map view of a given size: the conversions between world and
// view, the moves the user makes, and the regions programs set and read. Every
// state it takes is kept within what the map can show: zoom between the level
// at which the world fills the view's height and `maximumZoom`, the world kept
// over the whole height of the view, longitude wrapped, bearing in [0, 360).
class MapCamera {
public:
    // Far beyond any tile source, so that tiles are scaled up for spans down to
    // a few metres (0.002° across a view a few thousand pixels wide).
    static constexpr double maximumZoom = 22;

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
    // The region the (unrotated) view shows, such that cameraFor(region())
    // gives this camera back.
    GeoRegion region() const;

    double worldSize() const { return WebMercator::worldSize(state_.zoom); }
    ScreenPoint toScreen(const WorldPoint& point) const;
    // Many points at once, as toScreen makes each.
    std::vector<ScreenPoint> toScreen(std::span<const WorldPoint> points) const;
    WorldPoint toWorld(const ScreenPoint& point) const;
    // The copy of a world point (shifted by whole worlds) nearest the centre.
    WorldPoint nearestCopy(const WorldPoint& point) const;

    // Moves the content with the pointer by a distance in view pixels.
    void panBy(double dx, double dy);
    // Zooms by `delta` levels keeping the world point under `anchor` in place.
    void zoomBy(double delta, const ScreenPoint& anchor);
    // Changes the bearing by `degrees` (the content turns the other way) keeping
    // the world point under `anchor` in place.
    void rotateBy(double degrees, const ScreenPoint& anchor);

    // Length on screen of a ground distance at a latitude.
    double pixelsForMeters(double meters, double latitude) const;
    // Ground metres per pixel at the view's centre.
    double metersPerPixel() const;

private:
    CameraState clamped(CameraState state) const;
    // Places `world` under `anchor` for a camera with the given zoom and bearing.
    void keepUnder(const WorldPoint& world, const ScreenPoint& anchor, double zoom, double bearing);

    CameraState state_;
    double width_ = 0;
    double height_ = 0;
};

// The camera a fraction `progress` (0 to 1) of the way between two cameras: zoom
// linear in levels, centre and bearing along the shorter way round.
CameraState interpolate(const CameraState& from, const CameraState& to, double progress);

}  // namespace valdrun::map
