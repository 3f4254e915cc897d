/*
 * Draws a circle whose radius is given in metres around a geographic centre, as one shape of the
 * map. Each setter ignores an unchanged value; otherwise it stores the value, calls shapeChanged
 * so the picture is painted again and emits circleChanged. reference() projects the centre to
 * world units and yields nothing when the circle cannot be drawn. bounds() and draw() receive that
 * point, placed in the copy of the world being painted. Flat, they use a plain ellipse; tilted,
 * they use a 128-corner ring that the camera projects to the screen.
 */
#include "Valdrun/map/MapCircle.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace valdrun::map {

MapCircle::MapCircle(QQuickItem* parent) : MapShapeItem(parent) {}

void MapCircle::setLatitude(double latitude) {
    if (center_.latitude == latitude) return;
    center_.latitude = latitude;
    shapeChanged();
    emit circleChanged();
}

void MapCircle::setLongitude(double longitude) {
    if (center_.longitude == longitude) return;
    center_.longitude = longitude;
    shapeChanged();
    emit circleChanged();
}

void MapCircle::setRadius(double meters) {
    if (radius_ == meters) return;
    radius_ = meters;
    shapeChanged();
    emit circleChanged();
}

void MapCircle::setColor(const QColor& color) {
    if (fill_ == color) return;
    fill_ = color;
    shapeChanged();
    emit circleChanged();
}

std::optional<WorldPoint> MapCircle::reference() const {
    // A NaN, infinite, zero or negative radius hides the circle, the same as a centre that cannot
    // be drawn.
    if (!isDrawable(center_) || !std::isfinite(radius_) || radius_ <= 0) return std::nullopt;
    return WebMercator::project(center_);
}

double MapCircle::pixelRadius(const MapCamera& camera) const {
    return camera.pixelsForMeters(radius_, center_.latitude);
}

std::vector<ScreenPoint> MapCircle::outline(const MapCamera& camera, const WorldPoint& reference) const {
    // Enough corners that the outline looks round even across the view.
    constexpr int corners = 128;
    // Converts the pixel radius to world units so the ring can be built around the world
    // reference. For example, 64 pixels at a world size of 1024 gives 0.0625.
    const double r = pixelRadius(camera) / camera.worldSize();
    std::vector<WorldPoint> ring;
    ring.reserve(corners);
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * i / corners;
        ring.push_back({reference.x + r * std::cos(a), reference.y + r * std::sin(a)});
    }
    return camera.ringToScreen(ring);
}

QRectF MapCircle::bounds(const MapCamera& camera, const WorldPoint& reference) const {
    // Half the stroke lies outside the outline, and one more pixel leaves room for antialiasing.
    const double margin = lineWidth() / 2 + 1;
    // Tilted, the ground circle no longer appears as a circle on screen, so the box is taken from
    // the projected outline's extremes.
    if (camera.state().tilt != 0) {
        const std::vector<ScreenPoint> points = outline(camera, reference);
        if (points.empty()) return {};
        const auto [left, right] = std::ranges::minmax(points, {}, &ScreenPoint::x);
        const auto [top, bottom] = std::ranges::minmax(points, {}, &ScreenPoint::y);
        return QRectF(QPointF(left.x, top.y), QPointF(right.x, bottom.y)).adjusted(-margin, -margin, margin, margin);
    }
    const ScreenPoint at = camera.toScreen(reference);
    const double r = pixelRadius(camera) + margin;
    return QRectF(at.x - r, at.y - r, 2 * r, 2 * r);
}

void MapCircle::draw(QPainter* painter, const MapCamera& camera, const WorldPoint& reference, const QRectF&) const {
    painter->setBrush(fill_);
    // The outline is stroked only when it has a width and a colour that is not fully transparent.
    if (lineWidth() > 0 && strokeColor().alpha() > 0)
        painter->setPen(QPen(strokeColor(), lineWidth()));
    else
        painter->setPen(Qt::NoPen);
    if (camera.state().tilt != 0) {
        QPolygonF polygon;
        for (const ScreenPoint& p : outline(camera, reference)) polygon.append({p.x, p.y});
        painter->drawPolygon(polygon);
        return;
    }
    const ScreenPoint at = camera.toScreen(reference);
    const double r = pixelRadius(camera);
    painter->drawEllipse(QPointF(at.x, at.y), r, r);
}

}  // namespace valdrun::map
