#pragma once

#include "core/BluetoothProximityBand.h"
#include "core/BluetoothProximityTrend.h"

#include <cstdint>

namespace valdrun::core {

// The estimate after one accepted reading.
struct BluetoothProximitySnapshot {
    std::int64_t rawRSSI = 0;   // the reading just added, in dBm
    double smoothedRSSI = 0.0;  // median of the newest readings; may end in .5
    BluetoothProximityTrend trend = BluetoothProximityTrend::acquiring;
    BluetoothProximityBand band = BluetoothProximityBand::weak;  // of smoothedRSSI
    std::int64_t sampleCount = 0;  // readings in the window after this one

    friend bool operator==(const BluetoothProximitySnapshot&, const BluetoothProximitySnapshot&) = default;
};

}  // namespace valdrun::core
