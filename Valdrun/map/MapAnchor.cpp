/*
 * Moves the item to wherever the map puts its coordinate. Each coordinate change and each
 * reparenting schedules a polish, and updatePolish asks the map found through followCamera for the
 * position and sets `placed`.
 */
#include "Valdrun/map/MapAnchor.h"

#include "Valdrun/map/MapSurface.h"

namespace valdrun::map {

MapAnchor::MapAnchor(QQuickItem* parent) : QQuickItem(parent) {}

void MapAnchor::setLatitude(double latitude) {
    if (coordinate_.latitude == latitude) return;
    coordinate_.latitude = latitude;
    polish();
    emit coordinateChanged();
}

void MapAnchor::setLongitude(double longitude) {
    if (coordinate_.longitude == longitude) return;
    coordinate_.longitude = longitude;
    polish();
    emit coordinateChanged();
}

void MapAnchor::itemChange(ItemChange change, const ItemChangeData& data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemParentHasChanged) attach();
}

void MapAnchor::attach() {
    map_ = followCamera(this, map_);
    polish();
}

void MapAnchor::updatePolish() {
    // Beyond this many pixels outside the view an annotation is not drawn.
    constexpr double reach = 200;
    // Without a map or a position, the item keeps its last position and is unplaced; on an 800×600
    // map, for example, it stays placed from −200 to 1000 across.
    const auto position = map_ ? map_->itemPosition(coordinate_) : std::nullopt;
    if (position) setPosition(*position);
    const bool placed = position && QRectF(-reach, -reach, map_->width() + 2 * reach, map_->height() + 2 * reach)
                                        .contains(*position);
    if (placed_ != placed) {
        placed_ = placed;
        emit placedChanged();
    }
}

}  // namespace valdrun::map
