/*
 * Classifies a strength by testing it against -50, -65 and -78 dBm in turn; NaN fails every >=
 * test and ends as weak.
 */
#include "core/BluetoothProximityBand.h"

namespace valdrun::core {

BluetoothProximityBand bluetoothProximityBand(double rssi) {
    if (rssi >= -50.0) return BluetoothProximityBand::veryClose;
    if (rssi >= -65.0) return BluetoothProximityBand::nearby;
    if (rssi >= -78.0) return BluetoothProximityBand::fartherAway;
    return BluetoothProximityBand::weak;
}

}  // namespace valdrun::core
