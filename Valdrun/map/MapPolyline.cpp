/*
 * Draws a path as straight segments through its coordinates. setPath projects the drawable
 * coordinates to world units once. It moves each point by whole worlds so that it lies next to the
 * previous point, and it caches the points' bounding box. reference() is the first point, and only
 * paths with two or more drawable points are drawn. bounds() and draw() shift the cached points by
 * whole worlds to the copy that holds the reference. The path is stroked opaque in short pieces
 * that are clipped to the painted area, and pictureOpacity then applies the colour's opacity to
 * the whole picture.
 */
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
        // World x spans one unit per copy, so this subtracts the whole number of worlds between
        // the new point and the previous one. For example, 0.01 after 0.99 gives round(-0.98) =
        // -1, which moves the point to 1.01.
        if (!points_.empty()) point.x -= std::round(point.x - points_.back().x);
        points_.push_back(point);
    }
    // When no point is drawable, low_ and high_ keep their old values. They are not read, because
    // reference() then yields nothing and nothing is drawn.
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

QRectF MapPolyline::bounds(const MapCamera& camera, const WorldPoint& reference) const {
    // The world bounds' corners, shifted to the copy the reference point is drawn in.
    const double shift = reference.x - points_.front().x;
    // The shift is applied only to x, because the world's copies repeat side by side.
    const std::array world{WorldPoint{low_.x + shift, low_.y}, WorldPoint{high_.x + shift, low_.y},
                           WorldPoint{low_.x + shift, high_.y}, WorldPoint{high_.x + shift, high_.y}};
    const double margin = lineWidth() / 2 + 1;
    // Tilted, a path that reaches behind the camera may cross the whole view.
    if (camera.state().tilt != 0 &&
        std::ranges::any_of(world, [&](const WorldPoint& p) { return camera.depth(p) < 0.1; })) {
        return QRectF(0, 0, camera.width(), camera.height()).adjusted(-margin, -margin, margin, margin);
    }
    std::array<ScreenPoint, 4> corners;
    std::ranges::transform(world, corners.begin(), [&](const WorldPoint& p) { return camera.toScreen(p); });
    const auto [left, right] = std::ranges::minmax(corners, {}, &ScreenPoint::x);
    const auto [top, bottom] = std::ranges::minmax(corners, {}, &ScreenPoint::y);
    return QRectF(left.x - margin, top.y - margin, right.x - left.x + 2 * margin, bottom.y - top.y + 2 * margin);
}

void MapPolyline::draw(QPainter* painter, const MapCamera& camera, const WorldPoint& reference,
                       const QRectF& area) const {
    const double shift = reference.x - points_.front().x;
    std::vector<std::vector<ScreenPoint>> lines;
    if (camera.state().tilt != 0) {
        // Tilted, the camera projects the points with the shift applied and may return several
        // separate screen lines.
        lines = camera.lineToScreen(points_, shift);
    } else {
        // Flat, the unshifted points are projected, and every point is then moved by the offset
        // between the screen positions of the reference and the first point.
        const ScreenPoint first = camera.toScreen(points_.front());
        const ScreenPoint at = camera.toScreen(reference);
        const double dx = at.x - first.x, dy = at.y - first.y;
        lines.push_back(camera.toScreen(points_));
        for (ScreenPoint& p : lines.back()) p = {p.x + dx, p.y + dy};
    }
    const double margin = lineWidth() / 2 + 1;
    // The area is widened by the stroke margin so that segments just outside it still draw the
    // part of their stroke that reaches inside.
    const ViewArea inView{area.left() - margin, area.top() - margin, area.right() + margin, area.bottom() + margin};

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
    for (const auto& line : lines) {
        for (const auto& run : lineInView(line, inView)) {
            // Each piece has at most eight segments and ends on the vertex where the next piece
            // starts, so there is no gap. For example, a 20-point run gives pieces 0–8, 8–16 and
            // 16–19. A run of one point draws nothing.
            for (std::size_t i = 0; i + 1 < run.size(); i += stretch) {
                piece.clear();
                for (std::size_t j = i; j < std::min(i + stretch + 1, run.size()); ++j)
                    piece.append({run[j].x, run[j].y});
                painter->drawPolyline(piece);
            }
        }
    }
}

// The stroke colour's alpha is applied once to the whole picture when it is laid on the map.
qreal MapPolyline::pictureOpacity() const { return strokeColor().alphaF(); }

}  // namespace valdrun::map
