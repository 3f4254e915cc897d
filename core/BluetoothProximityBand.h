#pragma once

#include "core/RawValueEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace valdrun::core {

// How near a Bluetooth device seems, from its smoothed signal strength.
enum class BluetoothProximityBand {
    veryClose,    // -50 dBm or stronger
    nearby,       // below -50, down to -65 dBm
    fartherAway,  // below -65, down to -78 dBm
    weak,         // below -78 dBm
};

}  // namespace valdrun::core

template <>
struct jsonwire::EnumText<valdrun::core::BluetoothProximityBand> {
    using enum valdrun::core::BluetoothProximityBand;
    static constexpr std::string_view kind = "proximity band";
    static constexpr std::array table{
        std::pair{veryClose, std::string_view("veryClose")},
        std::pair{nearby, std::string_view("nearby")},
        std::pair{fartherAway, std::string_view("fartherAway")},
        std::pair{weak, std::string_view("weak")},
    };
};

namespace valdrun::core {

// The band of a strength in dBm; every value, even NaN (as weak), has one.
BluetoothProximityBand bluetoothProximityBand(double rssi);

}  // namespace valdrun::core
