/*
 * Scans the drawable positions once, keeping running minimum and maximum corners, then centres the
 * region between them and pads each span.
 */
#include "Valdrun/map/RegionFit.h"

#include <algorithm>

namespace valdrun::map {

std::optional<GeoRegion> fitRegion(std::span<const GeoCoordinate> positions, double minimumSpan) {
    std::optional<GeoCoordinate> lowest, highest;
    for (const GeoCoordinate& position : positions) {
        if (!isDrawable(position)) continue;
        // The first drawable position seeds both corners, so one position alone has zero extent
        // and gets `minimumSpan` on both axes.
        if (!lowest) {
            lowest = highest = position;
            continue;
        }
        lowest = GeoCoordinate{std::min(lowest->latitude, position.latitude),
                               std::min(lowest->longitude, position.longitude)};
        highest = GeoCoordinate{std::max(highest->latitude, position.latitude),
                                std::max(highest->longitude, position.longitude)};
    }
    if (!lowest) return std::nullopt;

    const auto span = [minimumSpan](double low, double high) {
        const double padded = (high - low) * 1.45;
        // For latitudes 10 to 12, the extent is 2 and the padded span 2.9, which is kept unless
        // `minimumSpan` is at least 2.9.
        return padded <= minimumSpan ? minimumSpan : padded;
    };
    return GeoRegion{{(lowest->latitude + highest->latitude) * 0.5, (lowest->longitude + highest->longitude) * 0.5},
                     span(lowest->latitude, highest->latitude),
                     span(lowest->longitude, highest->longitude)};
}

}  // namespace valdrun::map
