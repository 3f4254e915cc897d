#pragma once

#include "Valdrun/map/MapRegion.h"
#include "Valdrun/map/MapShapeItem.h"

#include <vector>

namespace valdrun::map {

// A line of straight segments through a path's coordinates, in their order.
// Coordinates that cannot be drawn are left out; fewer than two left draw
// nothing. Drawn as the view can show it (LineInView): a vertex a pixel, and
// only the segments that reach the painted area, so long paths (ten thousand
// points) stay quick at any zoom.
class MapPolyline : public MapShapeItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(valdrun::map::MapPath path READ path WRITE setPath NOTIFY pathChanged)

public:
    explicit MapPolyline(QQuickItem* parent = nullptr);

    MapPath path() const { return path_; }
    void setPath(const MapPath& path);

signals:
    void pathChanged();

protected:
    std::optional<WorldPoint> reference() const override;
    QRectF bounds(const MapCamera& camera, const WorldPoint& reference) const override;
    void draw(QPainter* painter, const MapCamera& camera, const WorldPoint& reference,
              const QRectF& area) const override;
    qreal pictureOpacity() const override;

private:
    MapPath path_;
    // The drawable points in world units, unwrapped from the first one so a
    // path over the 180° meridian stays in one piece, and their bounds.
    std::vector<WorldPoint> points_;
    WorldPoint low_, high_;
};

}  // namespace valdrun::map
