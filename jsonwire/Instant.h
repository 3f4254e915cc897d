#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace jsonwire {

// A point in time. The wire carries instants with whole seconds; in memory they
// keep the clock's full precision.
using Instant = std::chrono::system_clock::time_point;

// "YYYY-MM-DDTHH:MM:SSZ" in UTC; fractions of a second are dropped (rounded down).
std::string formatIso8601(Instant instant);
// Accepts exactly the form above, with every field in its calendar range.
std::optional<Instant> parseIso8601(std::string_view text);

// The reference date of the monitors' files: seconds since 2001-01-01T00:00:00Z.
inline constexpr double unixSecondsAtReferenceDate = 978307200.0;
double secondsSinceReferenceDate(Instant instant);
Instant instantFromSecondsSinceReferenceDate(double seconds);
double secondsSince1970(Instant instant);

// Stand-ins for "before any real event" and "after any real event". Instants
// keep nanoseconds in 64 bits (years 1677 to 2262), so these lie well inside
// that range: the time between either of them and now can still be computed.
inline constexpr Instant distantPast{std::chrono::sys_days{std::chrono::year{1900} / 1 / 1}};
inline constexpr Instant distantFuture{std::chrono::sys_days{std::chrono::year{2200} / 1 / 1}};

}  // namespace jsonwire
