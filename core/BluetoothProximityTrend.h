#pragma once

#include <optional>
#include <string_view>

namespace valdrun::core {

// Whether a Bluetooth device is getting closer, from its recent readings.
enum class BluetoothProximityTrend {
    acquiring,  // fewer than 5 readings: no trend yet
    warmer,     // the recent median is at least 4 dB above the early one
    steady,     // the two medians differ by less than 4 dB
    colder,     // the recent median is at least 4 dB below the early one
};

std::string_view rawValue(BluetoothProximityTrend trend);
// Exactly one of the raw values ("acquiring", …), case-sensitive.
std::optional<BluetoothProximityTrend> bluetoothProximityTrendFromRawValue(std::string_view text);

}  // namespace valdrun::core
