/*
 * Converts trends to and from their raw text. The reverse lookup tries each of the four
 * enumerators through rawValue, so both directions share one spelling.
 */
#include "BluetoothProximityTrend.h"

namespace valdrun::core {

std::string_view rawValue(BluetoothProximityTrend trend) {
    switch (trend) {
    case BluetoothProximityTrend::acquiring: return "acquiring";
    case BluetoothProximityTrend::warmer: return "warmer";
    case BluetoothProximityTrend::steady: return "steady";
    case BluetoothProximityTrend::colder: return "colder";
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

std::optional<BluetoothProximityTrend> bluetoothProximityTrendFromRawValue(std::string_view text) {
    for (const auto trend : {BluetoothProximityTrend::acquiring, BluetoothProximityTrend::warmer,
                             BluetoothProximityTrend::steady, BluetoothProximityTrend::colder}) {
        if (rawValue(trend) == text) return trend;
    }
    return std::nullopt;
}

}  // namespace valdrun::core
