#pragma once

#include <algorithm>
#include <cmath>

namespace valdrun::core {

// The longest loss-alert delay a device record keeps: one year. The monitors
// turn delays into whole numbers for their texts and write them back to JSON,
// so a stored delay must stay finite and of a sensible size.
inline constexpr double maximumLossAlertDelay = 31'536'000.0;

// A stored delay that is not finite or longer than a year becomes a year;
// anything else is returned unchanged.
inline double limitedLossAlertDelay(double seconds) {
    if (!std::isfinite(seconds) || seconds > maximumLossAlertDelay) return maximumLossAlertDelay;
    return seconds;
}

// A delay the user chose, held between `minimum` and a year; a value that is
// not a number gives the minimum.
inline double boundedLossAlertDelay(double seconds, double minimum) {
    if (std::isnan(seconds)) return minimum;
    return std::clamp(seconds, minimum, maximumLossAlertDelay);
}

}  // namespace valdrun::core
