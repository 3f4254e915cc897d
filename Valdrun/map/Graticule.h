#pragma once

#include "Valdrun/map/MapCamera.h"

#include <optional>
#include <vector>

namespace valdrun::map {

// The lines of latitude and longitude drawn under the tiles, so that a map
// without tiles still shows where it is and how it moves.
struct Graticule {
    double stepDegrees = 0;
    std::vector<double> meridianXs;  // world x of each visible meridian (unwrapped)
    std::vector<double> parallelYs;  // world y of each visible parallel
};

// The part of a line of the graticule on the ground the camera shows: world
// y from `from` to `to` along a meridian, world x along a parallel.
struct GraticuleSpan {
    double from = 0;
    double to = 0;
};

// Where a meridian (`meridian`, at world x `at`) or a parallel (at world y
// `at`) crosses the ground the camera shows (MapCamera::visibleGround()),
// kept within the world's height; none where it does not.
std::optional<GraticuleSpan> spanOnGround(const MapCamera& camera, bool meridian, double at);

// Lines a round number of degrees apart (from 30° down to 0.0001°), at least
// `minimumSpacing` pixels apart along the equator at the view's centre, over
// the ground the view shows.
Graticule graticuleFor(const MapCamera& camera, double minimumSpacing = 96);

}  // namespace valdrun::map
