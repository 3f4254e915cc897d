#pragma once

#include "core/BluetoothProximityBand.h"
#include "core/BluetoothProximityTrend.h"
#include "jsonwire/Uuid.h"

#include "Valdrun/platform/Clock.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace valdrun {

// A device heard in the current Bluetooth scan, as of its last processed
// advertisement.
struct DiscoveredTracker {
    jsonwire::Uuid id;
    QString name;
    bool isMeshtastic = false;  // advertised the Meshtastic service during this scan
    std::int64_t rssi = 0;      // dBm, as received
    double smoothedRSSI = 0;    // dBm, from the device's estimator
    core::BluetoothProximityTrend trend = core::BluetoothProximityTrend::acquiring;
    core::BluetoothProximityBand band = core::BluetoothProximityBand::weak;
    Instant lastSeen;
    std::int64_t sampleCount = 0;

    friend bool operator==(const DiscoveredTracker&, const DiscoveredTracker&) = default;
};

}  // namespace valdrun

Q_DECLARE_METATYPE(valdrun::DiscoveredTracker)
