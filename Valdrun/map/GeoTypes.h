#pragma once

namespace valdrun::map {

// A place on the Earth in degrees.
struct GeoCoordinate {
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const GeoCoordinate&, const GeoCoordinate&) = default;
};

// A map area: its centre and its latitude and longitude spans, in degrees.
struct GeoRegion {
    GeoCoordinate center;
    double latitudeDelta = 0;
    double longitudeDelta = 0;

    friend bool operator==(const GeoRegion&, const GeoRegion&) = default;
};

// True for a finite coordinate within ±90° latitude and ±180° longitude. Stored
// records and radios can hold anything else (a radio once reported 214°); such a
// coordinate is left out of fits and not drawn.
bool isDrawable(const GeoCoordinate& coordinate);

}  // namespace valdrun::map
