#pragma once

#include "Valdrun/map/MapCamera.h"

#include <span>
#include <vector>

namespace valdrun::map {

// An annotation as drawn: its body centred on its anchor, its title (when it
// has one) centred below the body.
struct AnnotationBox {
    ScreenPoint anchor;
    double bodyWidth = 0;
    double bodyHeight = 0;
    double titleWidth = 0;
    double titleHeight = 0;
};

// How far below its usual place (`gap` under its body) each title goes, for
// annotations in drawing order (each drawn over those before it). Titles of
// annotations at the same place, whose bodies overlap, would cover each other
// or be covered by the other's body: a title that would meet the body or the
// title of such an annotation drawn over it moves down, `gap` apart, below
// the bodies and titles of those that share its columns. The titles of one
// place stack in a readable column, the topmost annotation's first; titles of
// annotations apart from each other stay where they are.
std::vector<double> stackedTitleShifts(std::span<const AnnotationBox> boxes, double gap);

}  // namespace valdrun::map
