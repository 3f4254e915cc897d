#pragma once

#include <optional>
#include <string_view>

namespace valdrun::core {

// How near a Bluetooth device seems, from its smoothed signal strength.
enum class BluetoothProximityBand {
    veryClose,    // -50 dBm or stronger
    nearby,       // below -50, down to -65 dBm
    fartherAway,  // below -65, down to -78 dBm
    weak,         // below -78 dBm
};

// The band of a strength in dBm; every value, even NaN (as weak), has one.
BluetoothProximityBand bluetoothProximityBand(double rssi);

std::string_view rawValue(BluetoothProximityBand band);
// Exactly one of the raw values ("veryClose", …), case-sensitive.
std::optional<BluetoothProximityBand> bluetoothProximityBandFromRawValue(std::string_view text);

}  // namespace valdrun::core
