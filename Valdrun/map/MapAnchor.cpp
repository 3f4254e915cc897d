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
    const auto position = map_ ? map_->itemPosition(coordinate_) : std::nullopt;
    if (position) setPosition(*position);
    if (placed_ != position.has_value()) {
        placed_ = position.has_value();
        emit placedChanged();
    }
}

}  // namespace valdrun::map
