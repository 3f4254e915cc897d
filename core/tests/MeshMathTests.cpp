/*
 * Checks MeshMath::distanceMeters against haversine distances on a sphere of radius 6,371,000 m,
 * including the near-antipodal pairs where rounding pushes the intermediate term past 1. Also
 * checks that hasValidCoordinates accepts exactly the latitudes in [-90, 90] and longitudes in
 * [-180, 180] and rejects NaN, infinities and out-of-range values.
 */
#include "core/MeshMath.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <utility>

using namespace valdrun::core;

namespace {

// Only the coordinates vary; the id, node number and time are default or fixed, so they cannot
// affect the results.
MeshPosition at(double latitude, double longitude) {
    return MeshPosition(jsonwire::Uuid(), 1, latitude, longitude, std::nullopt, jsonwire::Instant());
}

}  // namespace

TEST(MeshMath, HaversineReferenceDistances) {
    struct Case {
        MeshPosition from, to;
        double metres, tolerance;
    };
    // One degree along the equator or a meridian is 6,371,000·π/180 ≈ 111,194.93 m, and 0.001° of
    // latitude is about 111.19 m. Points at longitudes −90 and 90 on the equator are half the
    // circumference apart, 6,371,000·π ≈ 20,015,086.8 m.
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

// Each pair is exactly antipodal: the latitudes are negated and the longitudes differ by 180°. A
// term above 1 fed straight into a square root or arcsine would give NaN, so the test demands π·R
// within EXPECT_DOUBLE_EQ's tolerance.
TEST(MeshMath, NearAntipodalPointsAreHalfTheCircumferenceAway) {
    // For these pairs rounding makes the haversine term a hair above 1.
    const std::pair<MeshPosition, MeshPosition> pairs[] = {
        {at(-87.5, 10.0), at(87.5, -170.0)},
        {at(-88.625, 10.0), at(88.625, -170.0)},
        {at(83.75, -170.0), at(-83.75, 10.0)},
    };
    for (const auto& [from, to] : pairs) {
        EXPECT_DOUBLE_EQ(MeshMath::distanceMeters(from, to), 6'371'000.0 * std::numbers::pi)
            << from.latitude() << "," << from.longitude() << " -> " << to.latitude() << "," << to.longitude();
    }
}

TEST(MeshMath, OnlyCoordinatesOnEarthAreValid) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // The bounds are inclusive: ±90 and ±180 are valid, and a step of 0.0001 beyond them is not.
    // Huge finite values, NaN in either coordinate and infinities are all invalid.
    const struct {
        double latitude, longitude;
        bool valid;
    } cases[] = {
        {52.52, 13.405, true},  {0, 0, true},         {90, 180, true},        {-90, -180, true},
        {90.0001, 0, false},    {-90.0001, 0, false}, {0, 180.0001, false},   {0, -180.0001, false},
        {1e300, 13.4, false},   {52.5, -1e300, false}, {nan, 13.4, false},    {52.5, nan, false},
        {infinity, 0, false},   {0, -infinity, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeshMath::hasValidCoordinates(at(c.latitude, c.longitude)), c.valid)
            << c.latitude << "," << c.longitude;
    }
}
