#pragma once

#include "Valdrun/map/MapCamera.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>

#include <optional>

namespace valdrun::map {

class MapSurface;

// An overlay drawn with a painter over the part of the map it covers (a
// circle, a polyline), as a child of the map. While the camera only pans,
// the painted picture is moved, not painted again, as long as it covers the
// visible part of the shape. While a movement zooms, the picture is scaled
// with the map (as tiles are) and painted anew once the movement has ended;
// turning the map paints it anew at once.
class MapShapeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY styleChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY styleChanged)

public:
    explicit MapShapeItem(QQuickItem* parent = nullptr);

    QColor strokeColor() const { return strokeColor_; }
    void setStrokeColor(const QColor& color);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);

    void paint(QPainter* painter) final;

signals:
    void styleChanged();

protected:
    // The shape's reference point in world units (its copy nearest the centre
    // is drawn), or none when there is nothing to draw.
    virtual std::optional<WorldPoint> reference() const = 0;
    // Bounds of the shape in view pixels, strokes included, for a camera.
    virtual QRectF bounds(const MapCamera& camera, const ScreenPoint& reference) const = 0;
    // Draws the shape in view pixels.
    virtual void draw(QPainter* painter, const MapCamera& camera, const ScreenPoint& reference) const = 0;

    // The shape changed: paint it again.
    void shapeChanged();
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;

private:
    void attach();

    QColor strokeColor_ = Qt::black;
    double lineWidth_ = 1;
    QPointer<MapSurface> map_;

    // What the current picture shows: its area in view pixels and the camera
    // and reference point it was painted for.
    bool stale_ = true;
    QRectF painted_;
    std::optional<CameraState> paintedCamera_;
    QSizeF paintedViewport_;
    ScreenPoint paintedReference_;
    // The camera and reference point the next paint() draws with.
    MapCamera paintCamera_;
    ScreenPoint paintReference_;
};

}  // namespace valdrun::map
