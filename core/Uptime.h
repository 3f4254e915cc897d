#pragma once

#include <chrono>
#include <cstdint>
#include <ratio>

namespace valdrun::core {

// Time on a clock that never steps and keeps counting while the computer
// sleeps (CLOCK_BOOTTIME on Linux). Intervals (throttles, grace periods, loss
// delays) are measured on it, so setting the wall clock neither freezes nor
// fires them; dates that are shown or stored stay on the wall clock.
struct UptimeClock {
    using rep = std::int64_t;
    using period = std::nano;
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<UptimeClock>;
    static constexpr bool is_steady = true;
};

using Uptime = UptimeClock::time_point;

}  // namespace valdrun::core
