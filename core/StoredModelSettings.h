#pragma once

#include "core/GuardProfile.h"
#include "core/MeshPosition.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace valdrun::core {

// How the application model reads the values it keeps in the user settings.
// A settings file hands every number back as text, so each value is read from
// its text form, checked for its key's range; a value that does not pass is
// treated as absent (or, for the radius, as the default).
namespace StoredModelSettings {

inline constexpr double defaultParkingRadius = 75;

// A stored node number (`guardedNode`, `bikeNode`): a decimal integer in
// 0…4,294,967,295, nothing else around it.
std::optional<std::uint32_t> nodeNumber(std::string_view text);

// The stored guard radius in metres: the stored number when it is finite and
// positive; absent, unreadable, 0, negative or not finite read as 75.
double parkingRadius(std::optional<std::string_view> text);

// "general" or "bicycle" exactly; any other text is absent.
std::optional<GuardProfile> guardProfile(std::string_view text);

// The marked position's stored form: compact JSON of one position with its
// timestamp as seconds since 1 January 2001. Absent when the position has no
// JSON form (a coordinate that is not finite).
std::optional<std::string> encodeParkedPosition(const MeshPosition& position);
// Absent when the bytes do not hold exactly one such position.
std::optional<MeshPosition> decodeParkedPosition(std::string_view bytes);

}  // namespace StoredModelSettings

}  // namespace valdrun::core
