#pragma once

#include "Valdrun/platform/LocationProvider.h"

#include <QGeoPositionInfoSource>
#include <QObject>

#include <chrono>

namespace valdrun {

// One-shot fixes through QtPositioning (GeoClue2 on Linux). The system asks
// the user itself on the first request; there is no separate consent to ask
// for, so a usable source counts as authorised until it refuses access.
class QtLocationProvider final : public QObject, public LocationProvider {
    Q_OBJECT
public:
    // Takes the system's default source when `source` is null. A request that
    // brings no fix within `timeout` reports "no location for now".
    explicit QtLocationProvider(QGeoPositionInfoSource* source = nullptr,
                                std::chrono::milliseconds timeout = std::chrono::minutes(1), QObject* parent = nullptr);

    LocationAuthorization authorization() const override { return authorization_; }
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;
    void stopUpdatingLocation() override;

private:
    void handleUpdate(const QGeoPositionInfo& info);
    void handleError(QGeoPositionInfoSource::Error error);

    QGeoPositionInfoSource* source_ = nullptr;  // a child of this object
    std::chrono::milliseconds timeout_;
    LocationAuthorization authorization_ = LocationAuthorization::restricted;
};

}  // namespace valdrun
