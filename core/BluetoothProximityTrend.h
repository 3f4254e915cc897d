#pragma once

#include "core/RawValueEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace valdrun::core {

// Whether a Bluetooth device is getting closer, from its recent readings.
enum class BluetoothProximityTrend {
    acquiring,  // fewer than 5 readings: no trend yet
    warmer,     // the recent median is at least 4 dB above the early one
    steady,     // the two medians differ by less than 4 dB
    colder,     // the recent median is at least 4 dB below the early one
};

}  // namespace valdrun::core

template <>
struct jsonwire::EnumText<valdrun::core::BluetoothProximityTrend> {
    using enum valdrun::core::BluetoothProximityTrend;
    static constexpr std::string_view kind = "proximity trend";
    static constexpr std::array table{
        std::pair{acquiring, std::string_view("acquiring")},
        std::pair{warmer, std::string_view("warmer")},
        std::pair{steady, std::string_view("steady")},
        std::pair{colder, std::string_view("colder")},
    };
};
