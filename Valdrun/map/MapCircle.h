#pragma once

#include "Valdrun/map/MapShapeItem.h"

namespace valdrun::map {

// A circle of a radius in metres around a coordinate, filled and outlined.
// Not drawn while the centre cannot be drawn or the radius is not a positive
// number.
class MapCircle : public MapShapeItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY circleChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY circleChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY circleChanged)
    // The fill; `strokeColor` and `lineWidth` draw the outline.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY circleChanged)

public:
    explicit MapCircle(QQuickItem* parent = nullptr);

    double latitude() const { return center_.latitude; }
    void setLatitude(double latitude);
    double longitude() const { return center_.longitude; }
    void setLongitude(double longitude);
    double radius() const { return radius_; }
    void setRadius(double meters);
    QColor color() const { return fill_; }
    void setColor(const QColor& color);

signals:
    void circleChanged();

protected:
    std::optional<WorldPoint> reference() const override;
    QRectF bounds(const MapCamera& camera, const WorldPoint& reference) const override;
    void draw(QPainter* painter, const MapCamera& camera, const WorldPoint& reference,
              const QRectF& area) const override;

private:
    double pixelRadius(const MapCamera& camera) const;
    // Tilted, the circle as the view shows it on the ground.
    std::vector<ScreenPoint> outline(const MapCamera& camera, const WorldPoint& reference) const;

    GeoCoordinate center_;
    double radius_ = 0;
    QColor fill_ = Qt::transparent;
};

}  // namespace valdrun::map
