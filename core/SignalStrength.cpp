#include "core/SignalStrength.h"

#include <cmath>

namespace valdrun::core {

std::optional<std::int64_t> wholeDbm(double dBm) {
    const double rounded = std::round(dBm);  // halves away from zero
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

std::string wholeDbmText(double dBm) {
    const auto value = wholeDbm(dBm);
    return value ? std::to_string(*value) : std::string();
}

}  // namespace valdrun::core
