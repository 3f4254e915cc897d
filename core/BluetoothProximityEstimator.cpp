/*
 * Keeps a sliding window of accepted readings. For each reading it reports the median of the
 * newest five as the smoothed strength, compares that with the median of the window's first five
 * to set the trend, and takes the band from the smoothed value.
 */
#include "core/BluetoothProximityEstimator.h"

#include <algorithm>
#include <array>

namespace valdrun::core {

namespace {

// Both medians are taken over groups of at most this many readings.
constexpr std::size_t groupSize = 5;

// Insertion-sorts at most groupSize values from the range and returns the middle one, or the mean
// of the two middles for an even count. Example: -70, -60, -65, -80 sorts to -80, -70, -65, -60
// and gives -67.5. Needs at least one value.
template <class Iterator>
double median(Iterator first, Iterator last) {
    // At most five values: an insertion sort into a fixed array.
    std::array<double, groupSize> sorted{};
    std::size_t count = 0;
    for (; first != last && count < groupSize; ++first, ++count) {
        std::size_t at = count;
        for (; at > 0 && sorted[at - 1] > *first; --at) sorted[at] = sorted[at - 1];
        sorted[at] = *first;
    }
    if (count % 2 == 1) return sorted[count / 2];
    return (sorted[count / 2 - 1] + sorted[count / 2]) * 0.5;
}

}  // namespace

BluetoothProximityEstimator::BluetoothProximityEstimator(std::int64_t maximumSamples)
    : maximumSamples_(std::max<std::int64_t>(maximumSamples, 4)) {}

// Out-of-range readings return here, before the window is touched.
std::optional<BluetoothProximitySnapshot> BluetoothProximityEstimator::add(std::int64_t rssi) {
    if (rssi < -127 || rssi > -1) return std::nullopt;

    values_.push_back(static_cast<double>(rssi));
    const auto capacity = static_cast<std::size_t>(maximumSamples_);
    // Drops the oldest readings so the window never exceeds its capacity. With the minimum
    // capacity of 4 the count never reaches groupSize, so every snapshot stays acquiring.
    if (values_.size() > capacity) {
        values_.erase(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(values_.size() - capacity));
    }

    const std::size_t count = values_.size();
    const std::size_t recent = std::min(groupSize, count);
    const double smoothed = median(values_.end() - static_cast<std::ptrdiff_t>(recent), values_.end());

    auto trend = BluetoothProximityTrend::acquiring;
    if (count >= groupSize) {
        // The baseline is the window's first five readings, and it moves as old readings are
        // dropped. Example: a baseline of -70 and a smoothed -65 differ by +5, which is warmer; a
        // smoothed -67 gives +3, which is steady.
        const double baseline = median(values_.begin(), values_.begin() + groupSize);
        const double difference = smoothed - baseline;
        if (difference >= 4.0) {
            trend = BluetoothProximityTrend::warmer;
        } else if (difference <= -4.0) {
            trend = BluetoothProximityTrend::colder;
        } else {
            trend = BluetoothProximityTrend::steady;
        }
    }

    return BluetoothProximitySnapshot{rssi, smoothed, trend, bluetoothProximityBand(smoothed),
                                      static_cast<std::int64_t>(count)};
}

}  // namespace valdrun::core
