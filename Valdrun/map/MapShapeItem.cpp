#include "Valdrun/map/MapShapeItem.h"

#include "Valdrun/map/MapSurface.h"

#include <QPainter>

#include <cmath>

namespace valdrun::map {

namespace {

// Painted beyond the view on each side, so short pans only move the picture.
constexpr double paintMargin = 256;

}  // namespace

MapShapeItem::MapShapeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setTransformOrigin(TopLeft);
    // The picture is drawn pixel for pixel; scaled only as a stand-in while a
    // zoom lasts, where smoothing would cost the software scene graph dearly.
    setSmooth(false);
    setFillColor(Qt::transparent);
}

void MapShapeItem::setStrokeColor(const QColor& color) {
    if (strokeColor_ == color) return;
    strokeColor_ = color;
    shapeChanged();
    emit styleChanged();
}

void MapShapeItem::setLineWidth(double width) {
    if (lineWidth_ == width) return;
    lineWidth_ = width;
    shapeChanged();
    emit styleChanged();
}

void MapShapeItem::shapeChanged() {
    stale_ = true;
    polish();
}

void MapShapeItem::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemParentHasChanged) attach();
}

void MapShapeItem::attach() {
    MapSurface* before = map_;
    map_ = followCamera(this, before);
    if (map_ && map_ != before) connect(map_, &MapSurface::cameraChangeEnded, this, [this] { polish(); });
    shapeChanged();
}

void MapShapeItem::updatePolish() {
    const std::optional<WorldPoint> world = map_ ? reference() : std::nullopt;
    if (!world) {
        setSize(QSizeF(0, 0));
        paintedCamera_.reset();
        return;
    }
    const MapCamera& camera = map_->camera();
    const ScreenPoint reference = camera.toScreen(camera.nearestCopy(*world));
    const QRectF view(0, 0, camera.width(), camera.height());
    const QRectF shape = bounds(camera, reference);

    if (!stale_ && paintedCamera_ && paintedCamera_->bearing == camera.state().bearing &&
        paintedViewport_ == view.size()) {
        // The picture as the camera shows it now: scaled about the reference point.
        const double scaled = std::exp2(camera.state().zoom - paintedCamera_->zoom);
        const QPointF topLeft(reference.x + scaled * (painted_.left() - paintedReference_.x),
                              reference.y + scaled * (painted_.top() - paintedReference_.y));
        const QRectF picture(topLeft, painted_.size() * scaled);
        const QRectF needed = shape & view;
        const bool zoomed = paintedCamera_->zoom != camera.state().zoom;
        if ((zoomed && map_->isMoving()) || (!zoomed && (needed.isEmpty() || picture.contains(needed)))) {
            setScale(scaled);
            setPosition(topLeft);
            return;
        }
    }

    const QRectF area = shape & view.adjusted(-paintMargin, -paintMargin, paintMargin, paintMargin);
    const QRectF pixels(std::floor(area.left()), std::floor(area.top()),
                        std::ceil(area.right()) - std::floor(area.left()),
                        std::ceil(area.bottom()) - std::floor(area.top()));
    stale_ = false;
    painted_ = area.isEmpty() ? QRectF() : pixels;
    paintedCamera_ = camera.state();
    paintedViewport_ = view.size();
    paintedReference_ = reference;
    paintCamera_ = camera;
    paintReference_ = reference;
    setScale(1);
    setPosition(painted_.topLeft());
    setSize(painted_.size());
    update();
    map_->repaintWholeView();
}

void MapShapeItem::paint(QPainter* painter) {
    if (painted_.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(-painted_.topLeft());
    draw(painter, paintCamera_, paintReference_);
}

}  // namespace valdrun::map
