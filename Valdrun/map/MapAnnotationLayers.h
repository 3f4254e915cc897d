#pragma once

#include "Valdrun/map/MapAnnotation.h"
#include "Valdrun/map/MapCamera.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <optional>
#include <vector>

class QQuickItem;

namespace valdrun::map {

class MapAnnotationLayer;
class MapSurface;

// The annotations of a map, drawn and placed for its camera. Annotations
// that follow each other in the drawing order (declaration order, then z)
// are drawn by one layer stacked where the first of them is, so overlays
// declared between annotations still come between them. The layers are laid
// out anew whenever the annotations move against each other (a zoom, a turn
// or a tilt, a new coordinate, a new picture); a flat pan moves them all
// alike and only shifts the layout. Once the camera has settled, the titles
// of annotations at the same place are stacked (TitleStacking) and the
// annotations' items are placed, for their clicks.
class MapAnnotationLayers : public QObject {
    Q_OBJECT

public:
    explicit MapAnnotationLayers(MapSurface& map);

    // A child came or went: the runs of annotations are found again.
    void childrenChanged(QQuickItem* child);
    // From the map's polish: pictures, titles, layers and places.
    void polish();
    // The annotation drawn on top at `mapPoint` where the annotations are
    // placed, or none.
    const MapAnnotation* drawnOnTopAt(const QPointF& mapPoint) const;

private:
    void findRuns();
    void follow(MapAnnotation* annotation);
    void changed(bool pictures);
    std::vector<MapAnnotation*> drawn() const;
    void layOut(const std::vector<MapAnnotation*>& drawn, qreal devicePixelRatio, bool picturesChanged,
                bool annotationsChanged);
    void placeItems();

    MapSurface& map_;
    std::vector<MapAnnotationLayer*> layers_;
    std::vector<QPointer<MapAnnotation>> annotations_;
    // Those drawn, as the layout last found them (an annotation that goes
    // marks the runs stale, and so the layout).
    std::vector<MapAnnotation*> shown_;
    SharedPictures pictures_;
    qreal ratio_ = 0;
    bool runsStale_ = true;
    bool layoutStale_ = true;
    bool picturesStale_ = true;
    bool placesStale_ = true;
    // The layout's titles keep the stacking of an earlier camera (see layOut).
    bool titlesStale_ = false;
    // The camera and view the layers were laid out and the items placed for.
    std::optional<CameraState> laidOutFor_;
    QSizeF laidOutIn_;
    std::optional<CameraState> placedFor_;
    QSizeF placedIn_;
};

}  // namespace valdrun::map
