#include "core/MeshMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace valdrun::core::MeshMath {

namespace {

// Degrees times pi, then divided by 180: the other order rounds differently.
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

double distanceMeters(const MeshPosition& from, const MeshPosition& to) {
    const double phi1 = radians(from.latitude());
    const double phi2 = radians(to.latitude());
    const double deltaPhi = radians(to.latitude() - from.latitude());
    const double deltaLambda = radians(to.longitude() - from.longitude());
    const double sinHalfPhi = std::sin(deltaPhi / 2.0);
    const double sinHalfLambda = std::sin(deltaLambda / 2.0);
    const double sinSquaredHalfPhi = sinHalfPhi * sinHalfPhi;
    const double sinSquaredHalfLambda = sinHalfLambda * sinHalfLambda;
    // Rounding can push the sum a hair above 1 for nearly antipodal points,
    // where sqrt(1 - a) would be NaN; the clamp changes nothing below 1.
    const double a =
        std::clamp(sinSquaredHalfPhi + std::cos(phi1) * std::cos(phi2) * sinSquaredHalfLambda, 0.0, 1.0);
    return 12'742'000.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
}

bool hasValidCoordinates(const MeshPosition& position) {
    // Written so that NaN fails every comparison and so the test.
    return position.latitude() >= -90.0 && position.latitude() <= 90.0 && position.longitude() >= -180.0 &&
           position.longitude() <= 180.0;
}

}  // namespace valdrun::core::MeshMath
