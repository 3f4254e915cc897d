#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Valdrun/map/MapRegion.h"

namespace valdrun {

// Where the Bluetooth last-seen map looks: `LastSeenCamera` in QML, one for
// each map, which forwards the device shown and its place and moves its map
// by `regionRequested`.
//
// The map starts centred on the place, 0.01° across; from then on the user
// moves it. Another device (a new `deviceID`) starts it again at that
// device's place, once the place has come in too (the view hands the
// device's values over one by one); a new place of the device shown leaves
// the camera where the user put it.
class BluetoothLastSeenCamera : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_NAMED_ELEMENT(LastSeenCamera)
    Q_INTERFACES(QQmlParserStatus)
    // Identifies the device shown (any text unique to it, such as its UUID).
    Q_PROPERTY(QString deviceID READ deviceID WRITE setDeviceID NOTIFY deviceChanged)
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY placeChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY placeChanged)

public:
    using QObject::QObject;

    // The region a device's last-seen map starts at: centred on the place,
    // 0.01° of latitude and of longitude across.
    static map::MapRegion initialRegion(double latitude, double longitude);

    const QString& deviceID() const { return deviceID_; }
    void setDeviceID(const QString& deviceID);
    double latitude() const { return latitude_; }
    void setLatitude(double latitude);
    double longitude() const { return longitude_; }
    void setLongitude(double longitude);

    void classBegin() override {}
    // The view is made: its map starts at the place.
    void componentComplete() override;

signals:
    void deviceChanged();
    void placeChanged();
    // The view moves its map's camera to `region`, not animated.
    void regionRequested(valdrun::map::MapRegion region);

private:
    void centreOnPlace();
    void followDevice();

    QString deviceID_;
    double latitude_ = 0;
    double longitude_ = 0;
    bool complete_ = false;
    bool followPending_ = false;
    // The device the camera was last started for.
    QString centredDeviceID_;
};

}  // namespace valdrun
