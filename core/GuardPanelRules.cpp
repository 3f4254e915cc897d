/*
 * Supplies the guard panel's inside test, position-check label, metre text and mark button title.
 */
#include "core/GuardPanelRules.h"

#include "core/GuardStatusTexts.h"

#include <cmath>

namespace valdrun::core::GuardPanel {

bool isInside(double distanceMetres, double radiusMetres) { return distanceMetres <= radiusMetres; }

PositionCheck positionCheck(bool inside) {
    if (inside) return {"Inside marked area", {"checkmark.shield.fill", "green"}};
    return {"Outside marked area", {"exclamationmark.triangle.fill", "orange"}};
}

// NaN and infinities show as "0 m"; other values are truncated by wholeMetres, so 137.8 gives "137
// m".
std::string metresText(double metres) { return GuardTexts::wholeMetres(std::isfinite(metres) ? metres : 0) + " m"; }

std::string_view markButtonTitle(bool hasMarkedPosition) {
    return hasMarkedPosition ? "Update Marked Position" : "Mark Current Position";
}

}  // namespace valdrun::core::GuardPanel
