#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "Valdrun/map/MapRegion.h"

namespace valdrun {

// Where the Bluetooth last-seen map looks: `LastSeenCamera` in QML.
class BluetoothLastSeenCamera : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LastSeenCamera)
    QML_SINGLETON

public:
    using QObject::QObject;

    // The region a device's last-seen map starts at: centred on the place,
    // 0.01° of latitude and of longitude across.
    Q_INVOKABLE static valdrun::map::MapRegion initialRegion(double latitude, double longitude);
};

}  // namespace valdrun
