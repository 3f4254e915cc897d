#pragma once

#include "Valdrun/map/MapCamera.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QRect>
#include <QRectF>

#include <memory>
#include <optional>
#include <vector>

namespace valdrun::map {

class MapSurface;
class PictureTransform;

// A picture of a shape, as the scene graph lays it on the map: the parts of
// it that hold anything (most of a long line's picture is empty), and the
// opacity it is laid on with. For the software scene graph each part is also
// a picture of its own, its rows side by side in memory: laid on the map
// every frame, the parts of one large picture would be read from memory a
// short row at a time.
struct ShapePicture {
    QImage image;
    std::vector<QRect> parts;
    std::vector<QImage> partPictures;
    // The parts together.
    QRect drawn;
    qreal opacity = 1;
};

// An overlay drawn with a painter over the part of the map it covers (a
// circle, a polyline), as a child of the map. While the camera only pans,
// the painted picture is moved, not painted again, as long as it covers the
// visible part of the shape. While a movement zooms, the picture is scaled
// with the map (as tiles are) and painted anew once the movement has ended;
// turning the map paints it anew at once. Tilted, the shape is painted as
// the view shows it on the ground, and while a movement lasts the picture is
// shown as the moved camera sees that ground (a perspective of it), as long
// as it covers the visible part of the shape. Only the parts of the picture
// that hold anything are laid on the map.
class MapShapeItem : public QQuickItem {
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

signals:
    void styleChanged();

protected:
    // The shape's reference point in world units (its copy nearest the centre
    // is drawn), or none when there is nothing to draw.
    virtual std::optional<WorldPoint> reference() const = 0;
    // Bounds of the shape in view pixels, strokes included, for a camera;
    // `reference` is the copy of the reference point drawn.
    virtual QRectF bounds(const MapCamera& camera, const WorldPoint& reference) const = 0;
    // Draws the shape in view pixels; `area` is the part of the view painted.
    virtual void draw(QPainter* painter, const MapCamera& camera, const WorldPoint& reference,
                      const QRectF& area) const = 0;
    // The opacity the picture is laid on the map with.
    virtual qreal pictureOpacity() const { return 1; }

    // The shape changed: paint it again.
    void shapeChanged();
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void attach();
    void paintPicture(const MapCamera& camera, const WorldPoint& reference);
    // Shows the picture scaled by `scale` from `topLeft`, in no perspective
    // (one an earlier frame of a movement showed it in goes).
    void showWithoutPerspective(QPointF topLeft, double scale);
    // Shows the picture painted for a tilted camera as `camera` sees its
    // ground; false when it does not cover `shape` (its bounds now) in view.
    bool showPainted(const MapCamera& camera, const QRectF& shape);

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
    WorldPoint paintedWorldReference_;
    Homography paintedWorldToScreen_;
    // Shows the picture painted for one tilted camera as another sees its ground.
    PictureTransform* transform_;
    // The picture as the scene graph takes it.
    std::shared_ptr<const ShapePicture> picture_;
};

}  // namespace valdrun::map
