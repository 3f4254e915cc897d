#pragma once

#include <string>

namespace valdrun::map {

// A metric scale bar: a round length (1, 2 or 5 × a power of ten metres) and
// its width on screen.
struct ScaleBar {
    double pixels = 0;
    std::string text;  // "500 m", "2 km"
};

// The longest round length that fits in `maximumPixels` at this ground
// resolution; an empty bar when the resolution is not a positive number.
ScaleBar scaleBarFor(double metersPerPixel, double maximumPixels);

}  // namespace valdrun::map
