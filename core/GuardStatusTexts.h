#pragma once

#include "core/BicycleMovementDetector.h"
#include "core/GuardProfile.h"

#include "jsonwire/Instant.h"

#include <optional>
#include <string>
#include <string_view>

namespace valdrun::core {

// The guard's status line and its movement alert. Distances are shown in
// whole metres, truncated toward zero.
namespace GuardTexts {
inline constexpr std::string_view noPositionMarked = "No position marked";
inline constexpr std::string_view armed = "Armed · waiting for movement";
inline constexpr std::string_view noPositionYet = "The guarded device does not have a position yet.";

// The status line after the detector's answer to one report; absent when the
// answer changes nothing (an ignored report).
std::optional<std::string> status(const BicycleMovementResult& result);

// A distance in whole metres, truncated toward zero: "137" for 137.8.
std::string wholeMetres(double distance);

std::string_view alertTitle(GuardProfile profile);
std::string alertBody(double distance);
// "guarded-device-moved-" and the time in seconds since 1970, in the shortest
// decimal form that reads back as the same number, with a fraction
// ("1700000000.0", "1700000000.25").
std::string alertIdentifier(jsonwire::Instant now);
}  // namespace GuardTexts

}  // namespace valdrun::core
