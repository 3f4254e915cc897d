#include "Valdrun/map/MapSurface.h"

#include "Valdrun/map/MapAnnotationLayers.h"
#include "Valdrun/map/MapScene.h"
#include "Valdrun/map/ScaleBar.h"
#include "Valdrun/map/SoftwarePainterNode.h"
#include "Valdrun/map/TileLoader.h"

#include <QEasingCurve>
#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <limits>

namespace valdrun::map {

namespace {

constexpr int regionAnimationMilliseconds = 350;
constexpr int stepAnimationMilliseconds = 250;
constexpr double scaleBarMaximumPixels = 100;

QEasingCurve easeInOut() {
    // The standard ease-in-out timing curve, control points (0.42, 0) and (0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// The software scene graph (offscreen, and where there is no GPU) works out
// what to repaint from the rectangles of the nodes that changed, front to
// back. When the camera moves every overlay and annotation moves, and adding
// up hundreds of small rectangles costs more than painting them. An
// invisible node in front of everything, marked changed with each camera
// move, makes the whole view the changed area at once, which it is anyway.
class WholeViewDamage : public QQuickItem {
public:
    explicit WholeViewDamage(QQuickItem* map) : QQuickItem(map) {
        setFlag(ItemHasContents);
        setZ(std::numeric_limits<qreal>::max());
    }

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override {
        if (!drawsWithSoftware(window())) {
            delete oldNode;
            return nullptr;
        }
        auto* node = static_cast<QSGRectangleNode*>(oldNode);
        if (!node) {
            node = window()->createRectangleNode();
            node->setColor(Qt::transparent);
        }
        node->setRect(QRectF(0, 0, parentItem()->width(), parentItem()->height()));
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }
};

}  // namespace

MapSurface::MapSurface(QQuickItem* parent)
    : QQuickItem(parent), annotations_(new MapAnnotationLayers(*this)), wholeViewDamage_(new WholeViewDamage(this)) {
    setFlag(ItemHasContents);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setFiltersChildMouseEvents(true);
    setClip(true);

    // A region set without animation counts as a movement that ends once the
    // event loop turns, so a fit animated right after it makes one movement.
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(0);
    connect(&settleTimer_, &QTimer::timeout, this, [this] { endMovement(programmatic); });
    // A wheel burst ends when the wheel has rested this long.
    wheelTimer_.setSingleShot(true);
    wheelTimer_.setInterval(250);
    connect(&wheelTimer_, &QTimer::timeout, this, [this] { endMovement(wheel); });

    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& progress) {
        if (animation_.state() == QAbstractAnimation::Running)
            apply(interpolate(animationFrom_, animationTo_, progress.toDouble()));
    });
    connect(&animation_, &QVariantAnimation::finished, this, [this] {
        apply(animationTo_);
        endMovement(animation);
    });
}

MapSurface::~MapSurface() {
    if (tiles_) tiles_->forget(this);
    delete annotations_;
    annotations_ = nullptr;
    // Overlays and annotations let go of the map while it is still one: the
    // base destructor would tell them about a map that is half gone.
    for (QQuickItem* child : childItems()) child->setParentItem(nullptr);
}

TileLoader* MapSurface::tiles() const { return tiles_; }

void MapSurface::setTiles(TileLoader* tiles) {
    if (tiles_ == tiles) return;
    if (tiles_) {
        tiles_->forget(this);
        tiles_->disconnect(this);
    }
    tiles_ = tiles;
    if (tiles_) connect(tiles_, &TileLoader::tileLoaded, this, &QQuickItem::update);
    polish();
    update();
    emit tilesChanged();
}

MapRegion MapSurface::region() const {
    if (pendingRegion_) return MapRegion(*pendingRegion_);
    return MapRegion(camera_.region());
}

double MapSurface::scaleBarWidth() const { return scaleBarFor(camera_.metersPerPixel(), scaleBarMaximumPixels).pixels; }

QString MapSurface::scaleBarText() const {
    return QString::fromStdString(scaleBarFor(camera_.metersPerPixel(), scaleBarMaximumPixels).text);
}

void MapSurface::setRegion(const MapRegion& region, bool animated) { setRegion(region.geoRegion(), animated); }

void MapSurface::setRegion(const GeoRegion& region, bool animated) {
    if (camera_.width() <= 0 || camera_.height() <= 0) {
        // Shown once the view has a size.
        if (camera_.cameraFor(region)) {
            pendingRegion_ = region;
            emit cameraChanged();
        }
        return;
    }
    const auto target = camera_.cameraFor(region);
    if (!target) return;
    pendingRegion_.reset();
    if (animated) {
        animateTo(*target, regionAnimationMilliseconds);
        return;
    }
    stopAnimation();
    beginMovement(programmatic);
    apply(*target);
    settleTimer_.start();
}

void MapSurface::zoomIn() {
    MapCamera target = camera_;
    target.zoomBy(1, {camera_.width() / 2, camera_.height() / 2});
    animateTo(target.state(), stepAnimationMilliseconds);
}

void MapSurface::zoomOut() {
    MapCamera target = camera_;
    target.zoomBy(-1, {camera_.width() / 2, camera_.height() / 2});
    animateTo(target.state(), stepAnimationMilliseconds);
}

void MapSurface::resetNorth() {
    CameraState target = camera_.state();
    target.bearing = 0;
    target.tilt = 0;
    animateTo(target, stepAnimationMilliseconds);
}

void MapSurface::setTilt(double degrees) {
    stopAnimation();
    beginMovement(programmatic);
    MapCamera tilted = camera_;
    tilted.tiltBy(degrees - camera_.state().tilt);
    apply(tilted.state());
    settleTimer_.start();
}

void MapSurface::setSkyColor(const QColor& color) {
    if (skyColor_ == color) return;
    skyColor_ = color;
    update();
    emit skyColorChanged();
}

std::optional<QPointF> MapSurface::itemPosition(const GeoCoordinate& coordinate) const {
    if (!isDrawable(coordinate)) return std::nullopt;
    const WorldPoint world = camera_.nearestCopy(WebMercator::project(coordinate));
    // Tilted, a point behind the camera or beyond the far line is not drawn.
    if (!camera_.isOnDrawnGround(world)) return std::nullopt;
    const ScreenPoint p = camera_.toScreen(world);
    return QPointF(p.x, p.y);
}

const MapAnnotation* MapSurface::annotationDrawnAt(const QPointF& point) const {
    return annotations_ ? annotations_->drawnOnTopAt(point) : nullptr;
}

void MapSurface::repaintWholeView() { wholeViewDamage_->update(); }

void MapSurface::apply(const CameraState& state) {
    const CameraState before = camera_.state();
    camera_.setState(state);
    if (camera_.state() == before) return;
    movedSinceEnd_ = true;
    polish();
    update();
    wholeViewDamage_->update();
    emit cameraChanged();
}

void MapSurface::animateTo(const CameraState& target, int milliseconds) {
    // The new animation carries on the movement of one it replaces.
    beginMovement(animation);
    animation_.stop();
    animationFrom_ = camera_.state();
    animationTo_ = target;
    animation_.setDuration(milliseconds);
    animation_.setEasingCurve(easeInOut());
    animation_.start();
}

void MapSurface::stopAnimation() {
    if (animation_.state() == QAbstractAnimation::Stopped) return;
    animation_.stop();
    endMovement(animation);
}

void MapSurface::beginMovement(Movement movement) { moving_ |= movement; }

void MapSurface::endMovement(Movement movement) {
    if (!(moving_ & movement)) return;
    moving_ &= ~unsigned(movement);
    if (moving_) return;
    update();  // tiles smoothed again
    polish();  // annotations placed
    if (!movedSinceEnd_) return;
    movedSinceEnd_ = false;
    emit cameraChangeEnded(region());
}

void MapSurface::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size()) return;
    camera_.setViewport(newGeometry.width(), newGeometry.height());
    if (pendingRegion_ && newGeometry.width() > 0 && newGeometry.height() > 0) {
        const GeoRegion region = *pendingRegion_;
        setRegion(region, false);
        return;
    }
    polish();
    update();
    emit cameraChanged();
}

void MapSurface::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (annotations_ && (change == ItemChildAddedChange || change == ItemChildRemovedChange))
        annotations_->childrenChanged(data.item);
}

void MapSurface::updatePolish() {
    tileZoom_ = TileGrid::tileZoomFor(camera_.state().zoom, tiles_ ? tiles_->maximumZoom() : 0);
    slots_ = TileGrid::visibleTiles(camera_, tileZoom_);
    annotations_->polish();
    if (!tiles_) return;
    std::vector<TileKey> keys;
    keys.reserve(slots_.size());
    for (const TileSlot& slot : slots_)
        if (std::ranges::find(keys, slot.key) == keys.end()) keys.push_back(slot.key);
    tiles_->setWanted(this, std::move(keys));
}

QSGNode* MapSurface::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    auto* scene = static_cast<MapScene*>(oldNode);
    if (!scene) scene = new MapScene(window());
    scene->update(camera_, tileZoom_, slots_, tiles_.data(), isMoving(), skyColor_);
    return scene;
}

MapSurface* followCamera(QQuickItem* item, MapSurface* previous) {
    auto* map = qobject_cast<MapSurface*>(item->parentItem());
    if (map == previous) return map;
    if (previous) previous->disconnect(item);
    if (map) QObject::connect(map, &MapSurface::cameraChanged, item, [item] { item->polish(); });
    return map;
}

}  // namespace valdrun::map
