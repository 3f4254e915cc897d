#pragma once

#include "Valdrun/map/GeoTypes.h"

#include <QPointer>
#include <QQuickItem>

namespace valdrun::map {

class MapSurface;

// An item pinned to a coordinate of the map it is a child of: its origin
// (0, 0) follows the coordinate as the camera moves. `placed` is false for a
// coordinate that cannot be drawn and while the coordinate is far outside the
// view; the annotation built on it then hides its content, so the scene
// graph skips annotations nobody sees. The base of MapAnnotation.
class MapAnchor : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY coordinateChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY coordinateChanged)
    Q_PROPERTY(bool placed READ placed NOTIFY placedChanged)

public:
    explicit MapAnchor(QQuickItem* parent = nullptr);

    double latitude() const { return coordinate_.latitude; }
    void setLatitude(double latitude);
    double longitude() const { return coordinate_.longitude; }
    void setLongitude(double longitude);
    bool placed() const { return placed_; }

signals:
    void coordinateChanged();
    void placedChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;

private:
    void attach();

    GeoCoordinate coordinate_;
    bool placed_ = true;
    QPointer<MapSurface> map_;
};

}  // namespace valdrun::map
