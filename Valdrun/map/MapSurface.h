#pragma once

#include "Valdrun/map/MapCamera.h"
#include "Valdrun/map/MapRegion.h"
#include "Valdrun/map/TileGrid.h"

#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariantAnimation>

#include <optional>
#include <vector>

namespace valdrun::map {

class MapAnnotationLayers;
class TileLoader;

// The map itself: raster tiles over a plain background with a graticule, a
// camera that the user moves (drag to pan, wheel or pinch to zoom about the
// pointer, double-click to zoom in, right-drag or pinch to rotate) and that
// programs set by region, animated or not. Overlays and annotations are its
// child items (MapCircle, MapPolyline, MapAnnotation), drawn in declaration
// order above the tiles.
//
// `cameraChanged` follows every step of a movement; `cameraChangeEnded` comes
// once when a movement has ended (a drag released, a wheel burst over, a pinch
// lifted, an animation finished, a region set), never during one, and only
// when the camera moved. Movements that overlap end together.
class MapSurface : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("Valdrun/map/TileLoader.h")
    Q_PROPERTY(valdrun::map::TileLoader* tiles READ tiles WRITE setTiles NOTIFY tilesChanged)
    Q_PROPERTY(valdrun::map::MapRegion region READ region NOTIFY cameraChanged)
    Q_PROPERTY(double zoomLevel READ zoomLevel NOTIFY cameraChanged)
    Q_PROPERTY(double bearing READ bearing NOTIFY cameraChanged)
    Q_PROPERTY(double scaleBarWidth READ scaleBarWidth NOTIFY cameraChanged)
    Q_PROPERTY(QString scaleBarText READ scaleBarText NOTIFY cameraChanged)

public:
    explicit MapSurface(QQuickItem* parent = nullptr);
    ~MapSurface() override;

    TileLoader* tiles() const;
    void setTiles(TileLoader* tiles);

    // The region the view shows (before the view has a size: the region it
    // will show).
    MapRegion region() const;
    double zoomLevel() const { return camera_.state().zoom; }
    double bearing() const { return camera_.state().bearing; }
    double scaleBarWidth() const;
    QString scaleBarText() const;

    // Shows the region (clamped to what the map can show); a region with a
    // value that is not a number or a negative span is ignored. Animated: 0.35 s
    // ease-in-out.
    Q_INVOKABLE void setRegion(const valdrun::map::MapRegion& region, bool animated);
    void setRegion(const GeoRegion& region, bool animated);
    // The zoom stepper and the compass: animated steps about the centre.
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void resetNorth();
    // A pinch from a pointer handler: scale and rotation are cumulative since
    // the pinch began, the centroid in item coordinates.
    Q_INVOKABLE void beginPinch(double scale, double rotation);
    Q_INVOKABLE void updatePinch(double scale, double rotation, QPointF centroid);
    Q_INVOKABLE void endPinch();

    const MapCamera& camera() const { return camera_; }
    // Where a coordinate is drawn in item coordinates (its copy nearest the
    // centre), or none for a coordinate that cannot be drawn.
    std::optional<QPointF> itemPosition(const GeoCoordinate& coordinate) const;
    bool isMoving() const { return moving_ != 0; }
    // The next frame repaints the whole view (see MapSurface.cpp): for
    // changes that cover much of it, such as an overlay painted anew.
    void repaintWholeView();

signals:
    void tilesChanged();
    void cameraChanged();
    void cameraChangeEnded(valdrun::map::MapRegion region);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void wheelEvent(QWheelEvent* event) override;
    bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;

private:
    enum Movement : unsigned { drag = 1, wheel = 2, pinch = 4, animation = 8, programmatic = 16 };

    void apply(const CameraState& state);
    void animateTo(const CameraState& target, int milliseconds);
    void stopAnimation();
    void beginMovement(Movement movement);
    void endMovement(Movement movement);

    // Pointer drags, also those that start on an annotation.
    bool pressAt(QPointF position, Qt::MouseButton button);
    bool dragTo(QPointF position);
    bool release();

    MapCamera camera_;
    std::optional<GeoRegion> pendingRegion_;
    QPointer<TileLoader> tiles_;

    unsigned moving_ = 0;
    bool movedSinceEnd_ = false;
    QTimer settleTimer_;
    QTimer wheelTimer_;
    QVariantAnimation animation_;
    CameraState animationFrom_;
    CameraState animationTo_;

    std::optional<QPointF> pressPosition_;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    QPointF lastPosition_;
    bool dragging_ = false;
    double pinchScale_ = 1;
    double pinchRotation_ = 0;

    MapAnnotationLayers* annotations_;
    // Above every overlay and annotation: see MapSurface.cpp.
    QQuickItem* wholeViewDamage_;

    // Tiles of the current frame, chosen in updatePolish.
    int tileZoom_ = 0;
    std::vector<TileSlot> slots_;
};

// For an overlay: the map `item` is a child of, whose camera changes now
// polish `item`; `previous` (the map it followed) lets go of it.
MapSurface* followCamera(QQuickItem* item, MapSurface* previous);

}  // namespace valdrun::map
