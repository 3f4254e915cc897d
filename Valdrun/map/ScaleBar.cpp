/*
 * Finds the power of ten at or below the longest length that fits, takes the largest of 5, 2 or 1
 * times it that fits, and labels it.
 */
#include "Valdrun/map/ScaleBar.h"

#include <cmath>

namespace valdrun::map {

ScaleBar scaleBarFor(double metersPerPixel, double maximumPixels) {
    if (!std::isfinite(metersPerPixel) || metersPerPixel <= 0 || !(maximumPixels > 0)) return {};
    const double longest = metersPerPixel * maximumPixels;
    double power = std::pow(10.0, std::floor(std::log10(longest)));
    double meters = power;
    // For 3 m per pixel and 200 pixels, the longest is 600 m and the power 100, so 5 × 100 fits:
    // 500 m at about 166.7 pixels.
    for (const double step : {5.0, 2.0, 1.0}) {
        if (step * power <= longest) {
            meters = step * power;
            break;
        }
    }
    if (meters < 1) meters = 1;
    const long long whole = std::llround(meters);
    std::string text = whole >= 1000 ? std::to_string(whole / 1000) + " km" : std::to_string(whole) + " m";
    return {meters / metersPerPixel, std::move(text)};
}

}  // namespace valdrun::map
