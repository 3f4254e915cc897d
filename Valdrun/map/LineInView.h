#pragma once

#include "Valdrun/map/MapCamera.h"

#include <span>
#include <vector>

namespace valdrun::map {

// An area of the view in pixels.
struct ViewArea {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// A line of view points as the view can show it: a point in the pixel of
// one of the eight vertices before it adds nothing, so a line that stays on
// a spot (a parked tracker's scattered fixes) becomes the few pixels it
// covers (the line's last point stays its end); and segments wholly outside
// `area` are left out, which cuts the line into runs. Each run has at least
// two vertices.
std::vector<std::vector<ScreenPoint>> lineInView(std::span<const ScreenPoint> points, const ViewArea& area);

}  // namespace valdrun::map
