#pragma once

#include "core/GuardProfile.h"
#include "core/MeshNodeTexts.h"

#include <array>
#include <string>
#include <string_view>

namespace valdrun::core {

// The rules of the guard panel, where the user arms and watches the guarded
// device.
namespace GuardPanel {

// The radius slider's range and step, in metres.
inline constexpr double minimumRadius = 25;
inline constexpr double maximumRadius = 500;
inline constexpr double radiusStep = 25;

// The profile picker's entries, in order.
inline constexpr std::array profiles{GuardProfile::general, GuardProfile::bicycle};

// Whether the device's latest position lies in the marked area; a distance
// equal to the radius is inside.
bool isInside(double distanceMetres, double radiusMetres);

// The label of the position check: "Inside marked area" with a green shield,
// or "Outside marked area" with an orange warning.
struct PositionCheck {
    std::string_view text;
    ColouredSymbol look;

    friend bool operator==(const PositionCheck&, const PositionCheck&) = default;
};
PositionCheck positionCheck(bool inside);

// A distance or radius in whole metres, the fraction dropped: "137 m"; "0 m"
// for a value that is not a number.
std::string metresText(double metres);

// "Mark Current Position" while nothing is marked, else "Update Marked Position".
std::string_view markButtonTitle(bool hasMarkedPosition);

}  // namespace GuardPanel

}  // namespace valdrun::core
