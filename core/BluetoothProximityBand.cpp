#include "BluetoothProximityBand.h"

namespace valdrun::core {

BluetoothProximityBand bluetoothProximityBand(double rssi) {
    if (rssi >= -50.0) return BluetoothProximityBand::veryClose;
    if (rssi >= -65.0) return BluetoothProximityBand::nearby;
    if (rssi >= -78.0) return BluetoothProximityBand::fartherAway;
    return BluetoothProximityBand::weak;
}

std::string_view rawValue(BluetoothProximityBand band) {
    switch (band) {
    case BluetoothProximityBand::veryClose: return "veryClose";
    case BluetoothProximityBand::nearby: return "nearby";
    case BluetoothProximityBand::fartherAway: return "fartherAway";
    case BluetoothProximityBand::weak: return "weak";
    }
    return {};
}

std::optional<BluetoothProximityBand> bluetoothProximityBandFromRawValue(std::string_view text) {
    for (const auto band : {BluetoothProximityBand::veryClose, BluetoothProximityBand::nearby,
                            BluetoothProximityBand::fartherAway, BluetoothProximityBand::weak}) {
        if (rawValue(band) == text) return band;
    }
    return std::nullopt;
}

}  // namespace valdrun::core
