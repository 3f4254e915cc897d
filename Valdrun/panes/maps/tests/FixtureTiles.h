#pragma once

#include <QString>

namespace valdrun::testing {

// A made-up town drawn as map tiles, for the maps' screenshots: streets on a
// grid with a few main roads, a park and a river, each drawn in world
// coordinates so that neighbouring tiles meet. Writes
// "<folder>/{z}/{x}/{y}.png" for the levels `lowestZoom`…`highestZoom` over
// the area from (south, west) to (north, east). Throws when a tile cannot be
// written.
struct FixtureTown {
    double south = 52.49;
    double west = 13.35;
    double north = 52.54;
    double east = 13.44;
    int lowestZoom = 10;
    int highestZoom = 16;

    void write(const QString& folder) const;
};

}  // namespace valdrun::testing
