#pragma once

#include "Valdrun/map/MapCamera.h"
#include "Valdrun/map/MapRegion.h"
#include "Valdrun/map/TileGrid.h"

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariantAnimation>

#include <optional>
#include <vector>

namespace valdrun::map {

class MapAnnotation;
class MapAnnotationLayers;
class TileLoader;

// The map itself: raster tiles over a plain background with a graticule, a
// camera that the user moves and that programs set by region, animated or
// not. The user drags to pan, zooms with the wheel or a pinch about the
// pointer and in with a double-click, turns the map by dragging across with
// the right button (or the left with Ctrl held) or with a pinch, and tilts
// it by dragging up and down the same way or with two fingers moving up or
// down together. Overlays and annotations are its child items (MapCircle,
// MapPolyline, MapAnnotation), drawn in declaration order above the tiles;
// tilted, shapes lie on the ground and annotations stand upright on it.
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
    Q_PROPERTY(double tilt READ tilt NOTIFY cameraChanged)
    // Above the horizon of a tilted map: the theme's, which the view that
    // shows the map gives it (a light sky until then).
    Q_PROPERTY(QColor skyColor READ skyColor WRITE setSkyColor NOTIFY skyColorChanged)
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
    double tilt() const { return camera_.state().tilt; }
    QColor skyColor() const { return skyColor_; }
    void setSkyColor(const QColor& color);
    double scaleBarWidth() const;
    QString scaleBarText() const;

    // Shows the region (clamped to what the map can show); a region with a
    // value that is not a number or a negative span is ignored. Animated: 0.35 s
    // ease-in-out.
    Q_INVOKABLE void setRegion(const valdrun::map::MapRegion& region, bool animated);
    void setRegion(const GeoRegion& region, bool animated);
    // The zoom stepper and the compass: animated steps about the centre; the
    // compass turns the map north up and flat.
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void resetNorth();
    // Tilts the map to `degrees` about its centre, at once.
    Q_INVOKABLE void setTilt(double degrees);
    // A pinch from a pointer handler: scale and rotation are cumulative since
    // the pinch began, the centroid in item coordinates. Once the fingers
    // have moved up or down together by a few pixels, neither spreading nor
    // turning, the pinch tilts the map instead.
    Q_INVOKABLE void beginPinch(double scale, double rotation, QPointF centroid);
    Q_INVOKABLE void updatePinch(double scale, double rotation, QPointF centroid);
    Q_INVOKABLE void endPinch();

    const MapCamera& camera() const { return camera_; }
    // Where a coordinate is drawn in item coordinates (its copy nearest the
    // centre), or none for a coordinate that cannot be drawn.
    std::optional<QPointF> itemPosition(const GeoCoordinate& coordinate) const;
    bool isMoving() const { return moving_ != 0; }
    // The annotation drawn on top at `point` (item coordinates) where the
    // annotations are placed: the one a press there is for.
    const MapAnnotation* annotationDrawnAt(const QPointF& point) const;
    // The next frame repaints the whole view (see MapSurface.cpp): for
    // changes that cover much of it, such as an overlay painted anew.
    void repaintWholeView();

signals:
    void tilesChanged();
    void skyColorChanged();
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
    bool pressAt(QPointF position, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    bool dragTo(QPointF position);
    bool release();
    // A drag that turns (across) and tilts (up and down) the map.
    void turnAndTilt(QPointF position);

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
    // Whether the drag turns and tilts the map rather than panning it.
    bool turning_ = false;
    QPointF lastPosition_;
    bool dragging_ = false;
    double pinchScale_ = 1;
    double pinchRotation_ = 0;
    double pinchStartScale_ = 1;
    double pinchStartRotation_ = 0;
    QPointF pinchStart_;
    QPointF pinchCentroid_;
    enum class PinchKind { open, zoomAndTurn, tilt };
    PinchKind pinchKind_ = PinchKind::open;
    QColor skyColor_{0xdd, 0xe6, 0xee};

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
