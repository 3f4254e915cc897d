/*
 * Builds the guard's status line from the movement detector's result, and the movement alert's
 * title, body and identifier. Every distance goes through wholeMetres, so all the texts show the
 * same number.
 */
#include "core/GuardStatusTexts.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace valdrun::core::GuardTexts {

std::string wholeMetres(double distance) {
    char text[64];
    // "%.0f" alone would round. Truncating first turns 137.8 into "137", not "138".
    std::snprintf(text, sizeof text, "%.0f", std::trunc(distance));
    return text;
}

std::optional<std::string> status(const BicycleMovementResult& result) {
    switch (result.kind()) {
    case BicycleMovementResult::Kind::inside: return "Armed · " + wholeMetres(result.distance()) + " m from parked position";
    case BicycleMovementResult::Kind::confirming:
        // For example, count 2, required 3 and 41.6 m give "Confirming movement · 2 of 3 readings
        // · 41 m".
        return "Confirming movement · " + std::to_string(result.count()) + " of " + std::to_string(result.required()) +
               " readings · " + wholeMetres(result.distance()) + " m";
    case BicycleMovementResult::Kind::moved:
        return "Movement detected · " + wholeMetres(result.distance()) + " m from parked position";
    case BicycleMovementResult::Kind::ignored: return std::nullopt;
    }
    // Reached only for a Kind value outside the listed cases.
    return std::nullopt;
}

std::string_view alertTitle(GuardProfile profile) {
    return profile == GuardProfile::bicycle ? "Bicycle moved" : "Guarded device moved";
}

std::string alertBody(double distance) {
    return "Two positions place the device outside the marked area. Latest distance: about " + wholeMetres(distance) +
           " m.";
}

std::string alertIdentifier(jsonwire::Instant now) {
    char text[64];
    // Whole seconds and the fraction apart: the nanosecond count as one double
    // would lose the fraction's last digits.
    const auto sinceEpoch = now.time_since_epoch();
    // floor, not truncation, keeps the fraction non-negative for instants before 1970.
    const auto whole = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const double seconds = static_cast<double>(whole.count()) +
                           std::chrono::duration<double>(sinceEpoch - whole).count();
    // Fixed format with no precision gives the shortest text that reads back to the same double. A
    // whole number has no point: 1700000000.0 prints "1700000000", and the next line makes it
    // "1700000000.0".
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
    std::string number(text, result.ptr);
    if (number.find('.') == std::string::npos) number += ".0";
    return "guarded-device-moved-" + number;
}

}  // namespace valdrun::core::GuardTexts
