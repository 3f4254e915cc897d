#include "Valdrun/map/MapPolyline.h"

#include "Valdrun/map/LineInView.h"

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

void MapPolyline::draw(QPainter* painter, const MapCamera& camera, const ScreenPoint& reference,
                       const QRectF& area) const {
    const ScreenPoint first = camera.toScreen(points_.front());
    const double dx = reference.x - first.x, dy = reference.y - first.y;
    std::vector<ScreenPoint> screen = camera.toScreen(points_);
    for (ScreenPoint& p : screen) p = {p.x + dx, p.y + dy};
    const double margin = lineWidth() / 2 + 1;
    const auto runs = lineInView(screen, {area.left() - margin, area.top() - margin, area.right() + margin,
                                          area.bottom() + margin});

    // Stroked opaque and laid on the map with the colour's opacity (see
    // pictureOpacity): a path crossing itself is not darker where it
    // crosses, and it can be stroked in short runs, which the rasteriser
    // handles far quicker than one long self-crossing outline.
    QColor opaque = strokeColor();
    opaque.setAlpha(255);
    QPen pen(opaque, lineWidth());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter->setPen(pen);
    constexpr std::size_t stretch = 8;
    QPolygonF piece;
    for (const auto& run : runs) {
        for (std::size_t i = 0; i + 1 < run.size(); i += stretch) {
            piece.clear();
            for (std::size_t j = i; j < std::min(i + stretch + 1, run.size()); ++j) piece.append({run[j].x, run[j].y});
            painter->drawPolyline(piece);
        }
    }
}

qreal MapPolyline::pictureOpacity() const { return strokeColor().alphaF(); }

}  // namespace valdrun::map
