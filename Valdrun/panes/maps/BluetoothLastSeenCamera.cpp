/*
 * Keeps the QML last-seen map centred on a device when the view is first made or the shown device
 * changes, while new places of the same device never move the camera. Device and place arrive as
 * separate property writes, so a device switch defers its recentring through a queued call.
 */
#include "Valdrun/panes/maps/BluetoothLastSeenCamera.h"

namespace valdrun {

map::MapRegion BluetoothLastSeenCamera::initialRegion(double latitude, double longitude) {
    constexpr double span = 0.01;
    return map::MapRegion(map::GeoRegion{{latitude, longitude}, span, span});
}

void BluetoothLastSeenCamera::setDeviceID(const QString& deviceID) {
    if (deviceID_ == deviceID) return;
    deviceID_ = deviceID;
    emit deviceChanged();
    // Once the new device's place has come in too.
    if (!complete_ || followPending_) return;
    followPending_ = true;
    // Queued so the latitude and longitude written after `deviceID` are in place before centring;
    // `followPending_` keeps rapid switches to a single queued call.
    QMetaObject::invokeMethod(this, &BluetoothLastSeenCamera::followDevice, Qt::QueuedConnection);
}

void BluetoothLastSeenCamera::setLatitude(double latitude) {
    if (latitude_ == latitude) return;
    latitude_ = latitude;
    emit placeChanged();
}

void BluetoothLastSeenCamera::setLongitude(double longitude) {
    if (longitude_ == longitude) return;
    longitude_ = longitude;
    emit placeChanged();
}

void BluetoothLastSeenCamera::componentComplete() {
    complete_ = true;
    centreOnPlace();
}

void BluetoothLastSeenCamera::centreOnPlace() {
    centredDeviceID_ = deviceID_;
    emit regionRequested(initialRegion(latitude_, longitude_));
}

void BluetoothLastSeenCamera::followDevice() {
    followPending_ = false;
    // If the device was switched back to the one already centred before the queued call ran, the
    // camera stays.
    if (deviceID_ != centredDeviceID_) centreOnPlace();
}

}  // namespace valdrun
