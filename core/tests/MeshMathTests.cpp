#include "core/MeshMath.h"

#include <gtest/gtest.h>

using namespace valdrun::core;

namespace {

MeshPosition at(double latitude, double longitude) {
    return MeshPosition(jsonwire::Uuid(), 1, latitude, longitude, std::nullopt, jsonwire::Instant());
}

}  // namespace

TEST(MeshMath, HaversineReferenceDistances) {
    struct Case {
        MeshPosition from, to;
        double metres, tolerance;
    };
    const Case cases[] = {
        {at(52.52, 13.40), at(52.52, 13.40), 0.0, 0.0},
        {at(0, 0), at(1, 0), 111'194.93, 0.005},
        {at(0, 0), at(0, 1), 111'194.93, 0.005},
        {at(48.0, 11.0), at(48.001, 11.0), 111.19, 0.005},
        {at(0, -90), at(0, 90), 20'015'086.8, 0.05},
        // Only latitude and longitude take part; the direction does not matter.
        {at(1, 0), at(0, 0), 111'194.93, 0.005},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(MeshMath::distanceMeters(c.from, c.to), c.metres, c.tolerance)
            << c.from.latitude() << "," << c.from.longitude() << " -> " << c.to.latitude() << "," << c.to.longitude();
    }
}
