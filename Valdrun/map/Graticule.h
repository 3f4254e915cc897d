#pragma once

#include "Valdrun/map/MapCamera.h"

#include <vector>

namespace valdrun::map {

// A line of latitude or longitude where the view shows it: a meridian at
// world x `at` or a parallel at world y `at`, from `from` to `to` in view
// pixels (a straight line, flat and tilted alike).
struct GraticuleLine {
    bool meridian = true;
    double at = 0;
    ScreenPoint from;
    ScreenPoint to;
};

// The lines of latitude and longitude drawn under the tiles, so that a map
// without tiles still shows where it is and how it moves.
struct Graticule {
    // The step near the view's centre in degrees: the finest drawn.
    double stepDegrees = 0;
    std::vector<GraticuleLine> lines;
};

// Lines a round number of degrees apart over the ground the view shows
// (MapCamera::visibleGround()). The finest step, from 30° down to 0.0001°,
// is the one whose lines lie at least `minimumSpacing` pixels apart along
// the equator at the scale of the view's centre, as a flat view draws them
// everywhere. Tilted, the ground farther away shrinks: coarser steps (up to
// 60°) go on where finer lines would crowd, each a whole multiple of the
// one nearer so that lines run on unbroken, and a line is drawn only where
// the lines beside it (at its step) lie at least `minimumSpacing` pixels
// away on screen.
Graticule graticuleFor(const MapCamera& camera, double minimumSpacing = 96);

}  // namespace valdrun::map
