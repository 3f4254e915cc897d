#pragma once

#include "Valdrun/map/MapCamera.h"

#include <vector>

namespace valdrun::map {

// The lines of latitude and longitude drawn under the tiles, so that a map
// without tiles still shows where it is and how it moves.
struct Graticule {
    double stepDegrees = 0;
    std::vector<double> meridianXs;  // world x of each visible meridian (unwrapped)
    std::vector<double> parallelYs;  // world y of each visible parallel
};

// Lines a round number of degrees apart (from 30° down to 0.0001°), at least
// `minimumSpacing` pixels apart along the equator at the view's centre, over
// the ground the view shows.
Graticule graticuleFor(const MapCamera& camera, double minimumSpacing = 96);

}  // namespace valdrun::map
