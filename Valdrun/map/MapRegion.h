#pragma once

#include "Valdrun/map/GeoTypes.h"

#include <QMetaType>
#include <vector>
#include <QtQml/qqmlregistration.h>

namespace valdrun::map {

// A map region as QML and signals carry it: centre and spans in degrees.
class MapRegion {
    Q_GADGET
    QML_VALUE_TYPE(mapRegion)
    Q_PROPERTY(double latitude READ latitude CONSTANT)
    Q_PROPERTY(double longitude READ longitude CONSTANT)
    Q_PROPERTY(double latitudeDelta READ latitudeDelta CONSTANT)
    Q_PROPERTY(double longitudeDelta READ longitudeDelta CONSTANT)

public:
    MapRegion() = default;
    explicit MapRegion(const GeoRegion& region) : region_(region) {}

    double latitude() const { return region_.center.latitude; }
    double longitude() const { return region_.center.longitude; }
    double latitudeDelta() const { return region_.latitudeDelta; }
    double longitudeDelta() const { return region_.longitudeDelta; }
    const GeoRegion& geoRegion() const { return region_; }

    friend bool operator==(const MapRegion&, const MapRegion&) = default;

private:
    GeoRegion region_;
};

// A line of coordinates (a movement path) as QML carries it to a polyline.
class MapPath {
    Q_GADGET
    QML_VALUE_TYPE(mapPath)
    Q_PROPERTY(int count READ count CONSTANT)

public:
    MapPath() = default;
    explicit MapPath(std::vector<GeoCoordinate> coordinates) : coordinates_(std::move(coordinates)) {}

    int count() const { return int(coordinates_.size()); }
    const std::vector<GeoCoordinate>& coordinates() const { return coordinates_; }

    friend bool operator==(const MapPath&, const MapPath&) = default;

private:
    std::vector<GeoCoordinate> coordinates_;
};

}  // namespace valdrun::map
