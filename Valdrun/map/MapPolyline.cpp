#include "Valdrun/map/MapPolyline.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>

namespace valdrun::map {

MapPolyline::MapPolyline(QQuickItem* parent) : MapShapeItem(parent) {}

void MapPolyline::setPath(const MapPath& path) {
    if (path_ == path) return;
    path_ = path;
    points_.clear();
    for (const GeoCoordinate& coordinate : path_.coordinates()) {
        if (!isDrawable(coordinate)) continue;
        WorldPoint point = WebMercator::project(coordinate);
        if (!points_.empty()) point.x -= std::round(point.x - points_.back().x);
        points_.push_back(point);
    }
    if (!points_.empty()) {
        low_ = high_ = points_.front();
        for (const WorldPoint& p : points_) {
            low_ = {std::min(low_.x, p.x), std::min(low_.y, p.y)};
            high_ = {std::max(high_.x, p.x), std::max(high_.y, p.y)};
        }
    }
    shapeChanged();
    emit pathChanged();
}

std::optional<WorldPoint> MapPolyline::reference() const {
    if (points_.size() < 2) return std::nullopt;
    return points_.front();
}

QRectF MapPolyline::bounds(const MapCamera& camera, const ScreenPoint& reference) const {
    // The world bounds' corners, shifted to the copy the reference point is drawn in.
    const ScreenPoint first = camera.toScreen(points_.front());
    const double dx = reference.x - first.x, dy = reference.y - first.y;
    const std::array corners{camera.toScreen(low_), camera.toScreen({high_.x, low_.y}),
                             camera.toScreen({low_.x, high_.y}), camera.toScreen(high_)};
    const auto [left, right] = std::ranges::minmax(corners, {}, &ScreenPoint::x);
    const auto [top, bottom] = std::ranges::minmax(corners, {}, &ScreenPoint::y);
    const double margin = lineWidth() / 2 + 1;
    return QRectF(left.x + dx - margin, top.y + dy - margin, right.x - left.x + 2 * margin,
                  bottom.y - top.y + 2 * margin);
}

void MapPolyline::draw(QPainter* painter, const MapCamera& camera, const ScreenPoint& reference) const {
    const ScreenPoint first = camera.toScreen(points_.front());
    const double dx = reference.x - first.x, dy = reference.y - first.y;
    QPolygonF line;
    line.reserve(qsizetype(points_.size()));
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const ScreenPoint p = camera.toScreen(points_[i]);
        const QPointF point(p.x + dx, p.y + dy);
        const bool last = i + 1 == points_.size();
        if (!line.isEmpty() && !last) {
            const QPointF step = point - line.back();
            if (step.x() * step.x() + step.y() * step.y() < 0.25) continue;
        }
        line.append(point);
    }
    if (line.size() < 2) return;

    // The line is stroked opaque into a layer of its own, which is then laid
    // on the map with the colour's opacity: a path crossing itself is not
    // darker where it crosses, and it can be stroked in short runs, which the
    // rasteriser handles far quicker than one long self-crossing outline.
    const double margin = lineWidth() / 2 + 1;
    const QRectF device = painter->transform().inverted().mapRect(
        QRectF(0, 0, painter->device()->width() / painter->device()->devicePixelRatioF(),
               painter->device()->height() / painter->device()->devicePixelRatioF()));
    const QRectF extent = line.boundingRect().adjusted(-margin, -margin, margin, margin) & device;
    if (extent.isEmpty()) return;
    const qreal ratio = painter->device()->devicePixelRatioF();
    QImage layer((extent.size() * ratio).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter stroke(&layer);
        stroke.setRenderHint(QPainter::Antialiasing);
        stroke.translate(-extent.topLeft());
        QColor opaque = strokeColor();
        opaque.setAlpha(255);
        QPen pen(opaque, lineWidth());
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::BevelJoin);
        stroke.setPen(pen);
        constexpr qsizetype run = 8;
        for (qsizetype i = 0; i + 1 < line.size(); i += run)
            stroke.drawPolyline(line.constData() + i, int(std::min(run + 1, line.size() - i)));
    }
    painter->setOpacity(strokeColor().alphaF());
    painter->drawImage(extent.topLeft(), layer);
}

}  // namespace valdrun::map
