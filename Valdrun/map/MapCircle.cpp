#include "Valdrun/map/MapCircle.h"

#include <QPainter>

#include <cmath>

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
    if (!isDrawable(center_) || !std::isfinite(radius_) || radius_ <= 0) return std::nullopt;
    return WebMercator::project(center_);
}

double MapCircle::pixelRadius(const MapCamera& camera) const {
    return camera.pixelsForMeters(radius_, center_.latitude);
}

QRectF MapCircle::bounds(const MapCamera& camera, const ScreenPoint& reference) const {
    const double r = pixelRadius(camera) + lineWidth() / 2 + 1;
    return QRectF(reference.x - r, reference.y - r, 2 * r, 2 * r);
}

void MapCircle::draw(QPainter* painter, const MapCamera& camera, const ScreenPoint& reference, const QRectF&) const {
    const double r = pixelRadius(camera);
    painter->setBrush(fill_);
    if (lineWidth() > 0 && strokeColor().alpha() > 0)
        painter->setPen(QPen(strokeColor(), lineWidth()));
    else
        painter->setPen(Qt::NoPen);
    painter->drawEllipse(QPointF(reference.x, reference.y), r, r);
}

}  // namespace valdrun::map
