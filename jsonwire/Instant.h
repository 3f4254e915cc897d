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

}  // namespace jsonwire
