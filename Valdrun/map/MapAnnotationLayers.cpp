#include "Valdrun/map/MapAnnotationLayers.h"

#include "Valdrun/map/MapAnnotation.h"
#include "Valdrun/map/MapAnnotationLayer.h"
#include "Valdrun/map/MapSurface.h"
#include "Valdrun/map/TitleStacking.h"

#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace valdrun::map {

namespace {

// Beyond this many pixels outside the view an annotation is not placed.
constexpr double reach = 200;

}  // namespace

MapAnnotationLayers::MapAnnotationLayers(MapSurface& map) : QObject(&map), map_(map) {}

void MapAnnotationLayers::childrenChanged(QQuickItem* child) {
    if (qobject_cast<MapAnnotationLayer*>(child)) return;
    runsStale_ = true;
    map_.polish();
}

void MapAnnotationLayers::changed(bool pictures) {
    layoutStale_ = true;
    picturesStale_ = picturesStale_ || pictures;
    map_.polish();
}

void MapAnnotationLayers::follow(MapAnnotation* annotation) {
    connect(annotation, &MapAnnotation::coordinateChanged, this, [this] { changed(false); });
    connect(annotation, &MapAnnotation::faceChanged, this, [this] { changed(true); });
    connect(annotation, &QQuickItem::visibleChanged, this, [this] { changed(false); });
    connect(annotation, &QQuickItem::opacityChanged, this, [this] { changed(false); });
    connect(annotation, &QQuickItem::zChanged, this, [this] {
        runsStale_ = true;
        changed(false);
    });
}

void MapAnnotationLayers::findRuns() {
    runsStale_ = false;
    std::vector<QQuickItem*> children;
    for (QQuickItem* child : map_.childItems())
        if (!qobject_cast<MapAnnotationLayer*>(child)) children.push_back(child);
    std::ranges::stable_sort(children, {}, &QQuickItem::z);

    std::vector<std::vector<QPointer<MapAnnotation>>> runs;
    bool inRun = false;
    for (QQuickItem* child : children) {
        auto* annotation = qobject_cast<MapAnnotation*>(child);
        if (!annotation) {
            inRun = false;
            continue;
        }
        if (!inRun) runs.emplace_back();
        inRun = true;
        runs.back().push_back(annotation);
    }

    std::vector<QPointer<MapAnnotation>> annotations;
    for (const auto& run : runs) annotations.insert(annotations.end(), run.begin(), run.end());
    for (const QPointer<MapAnnotation>& before : annotations_)
        if (before && std::ranges::find(annotations, before) == annotations.end()) before->disconnect(this);
    for (const QPointer<MapAnnotation>& now : annotations)
        if (std::ranges::find(annotations_, now) == annotations_.end()) follow(now);
    annotations_ = std::move(annotations);

    while (layers_.size() > runs.size()) {
        delete layers_.back();
        layers_.pop_back();
    }
    while (layers_.size() < runs.size()) layers_.push_back(new MapAnnotationLayer(&map_));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        MapAnnotation* first = runs[i].front();
        layers_[i]->setAnnotations(std::move(runs[i]));
        layers_[i]->setZ(first->z());
        layers_[i]->stackBefore(first);
    }
    layoutStale_ = picturesStale_ = placesStale_ = true;
}

std::vector<MapAnnotation*> MapAnnotationLayers::drawn() const {
    std::vector<MapAnnotation*> drawn;
    for (MapAnnotation* annotation : annotations_)
        if (annotation && annotation->isVisible() && isDrawable(annotation->coordinate())) drawn.push_back(annotation);
    return drawn;
}

void MapAnnotationLayers::layOut(const std::vector<MapAnnotation*>& drawn, qreal devicePixelRatio,
                                 bool picturesChanged, bool annotationsChanged) {
    const MapCamera& camera = map_.camera();
    // While the camera moves, the titles keep the stacking they had (as the
    // items keep their places): a dense cluster costs more to stack than to
    // draw. It is done anew once the movement has ended.
    titlesStale_ = map_.isMoving();
    if (!titlesStale_) {
        // The titles' shifts are the annotations' own, which the layers keep.
        annotationsChanged = true;
        // Tilted, the annotations beyond the drawn ground are left out.
        std::vector<MapAnnotation*> onGround;
        std::vector<AnnotationBox> boxes;
        onGround.reserve(drawn.size());
        boxes.reserve(drawn.size());
        for (MapAnnotation* annotation : drawn) {
            const WorldPoint world = camera.nearestCopy(annotation->worldPoint());
            if (!camera.isOnDrawnGround(world)) continue;
            const AnnotationFace& face = annotation->paintedFace();
            onGround.push_back(annotation);
            boxes.push_back({camera.toScreen(world), face.bodySize.width(), face.bodySize.height(),
                             face.titleSize.width(), face.titleSize.height()});
        }
        const std::vector<double> shifts = stackedTitleShifts(boxes, MapAnnotation::titleGap);
        for (std::size_t i = 0; i < onGround.size(); ++i) onGround[i]->setTitleShift(shifts[i]);
    }
    for (MapAnnotationLayer* layer : layers_)
        layer->layOut(camera, devicePixelRatio, picturesChanged, annotationsChanged);
}

void MapAnnotationLayers::placeItems() {
    const QRectF reachable(-reach, -reach, map_.width() + 2 * reach, map_.height() + 2 * reach);
    for (MapAnnotation* annotation : annotations_) {
        if (!annotation) continue;
        const auto position = map_.itemPosition(annotation->coordinate());
        annotation->place(position, position && reachable.contains(*position));
    }
}

const MapAnnotation* MapAnnotationLayers::drawnOnTopAt(const QPointF& mapPoint) const {
    // A later run is drawn over every annotation of an earlier one.
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer)
        if (const MapAnnotation* top = (*layer)->drawnOnTopAt(map_.camera(), mapPoint)) return top;
    return nullptr;
}

void MapAnnotationLayers::polish() {
    if (runsStale_) findRuns();
    const qreal ratio = map_.window() ? map_.window()->effectiveDevicePixelRatio() : 1;
    if (ratio != ratio_) layoutStale_ = picturesStale_ = true;
    ratio_ = ratio;
    // Which annotations are drawn, and their pictures, change only with the
    // annotations (each change marks the layout stale), not with the camera.
    const bool annotationsChanged = layoutStale_;
    if (annotationsChanged) {
        shown_ = drawn();
        for (MapAnnotation* annotation : shown_) {
            // A picture painted now (for an annotation shown for the first
            // time, say) is not yet among those the layers draw.
            if (annotation->needsPainting(ratio)) picturesStale_ = true;
            annotation->face(ratio, pictures_);
        }
    }

    // A pan moves every annotation alike: the layout made for the camera's
    // zoom and bearing is shifted, as far as it reaches. Tilted, a pan moves
    // near annotations more than far ones: the layout is made anew.
    const MapCamera& camera = map_.camera();
    const QSizeF view(camera.width(), camera.height());
    QPoint shift;
    if (laidOutFor_ && laidOutFor_->zoom == camera.state().zoom && laidOutFor_->bearing == camera.state().bearing &&
        laidOutFor_->tilt == 0 && camera.state().tilt == 0 && laidOutIn_ == view) {
        const ScreenPoint center = camera.toScreen(camera.nearestCopy(laidOutFor_->center));
        shift = QPoint(int(std::round(center.x - view.width() / 2)), int(std::round(center.y - view.height() / 2)));
    } else {
        layoutStale_ = true;
    }
    if (std::abs(shift.x()) > MapAnnotationLayer::reach || std::abs(shift.y()) > MapAnnotationLayer::reach)
        layoutStale_ = true;
    if (titlesStale_ && !map_.isMoving()) layoutStale_ = true;
    if (layoutStale_) {
        layoutStale_ = false;
        pictures_.forgetUnused();
        laidOutFor_ = camera.state();
        laidOutIn_ = view;
        layOut(shown_, ratio, picturesStale_, annotationsChanged);
        picturesStale_ = false;
        placesStale_ = true;
    } else {
        for (MapAnnotationLayer* layer : layers_) layer->shift(shift);
    }

    if (map_.isMoving()) return;
    if (placesStale_ || placedFor_ != camera.state() || placedIn_ != view) {
        placesStale_ = false;
        placedFor_ = camera.state();
        placedIn_ = view;
        placeItems();
    }
}

}  // namespace valdrun::map
