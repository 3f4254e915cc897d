#pragma once

#include "core/BluetoothProximitySnapshot.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace valdrun::core {

// Turns the signal-strength readings of one Bluetooth device into a smoothed
// strength, a proximity band and a warmer-or-colder trend. A plain value: a
// copy is an independent estimator; its owner serialises its use.
class BluetoothProximityEstimator {
public:
    // The window keeps the newest `maximumSamples` readings, never fewer than 4.
    explicit BluetoothProximityEstimator(std::int64_t maximumSamples);

    // Adds one reading in dBm. Readings outside -127…-1 are not signal
    // strengths: they give no snapshot and leave the window as it was.
    std::optional<BluetoothProximitySnapshot> add(std::int64_t rssi);

    // Empties the window; the capacity stays.
    void reset() { values_.clear(); }

    std::int64_t maximumSamples() const { return maximumSamples_; }

private:
    std::vector<double> values_;  // accepted readings, oldest first
    std::int64_t maximumSamples_;
};

}  // namespace valdrun::core
