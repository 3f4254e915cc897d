#include "core/BicycleMovementDetector.h"

#include "core/MeshMath.h"

#include <algorithm>

namespace valdrun::core {

BicycleMovementDetector::BicycleMovementDetector(std::int64_t requiredOutsidePositions)
    : requiredOutsidePositions_(std::max<std::int64_t>(requiredOutsidePositions, 2)) {}

void BicycleMovementDetector::reset() {
    outsideCount_ = 0;
    lastCoordinate_.reset();
}

BicycleMovementResult BicycleMovementDetector::evaluate(const MeshPosition& report, const MeshPosition& parkedAt,
                                                        double radius) {
    // A fix that cannot lie on Earth is a radio's fault, not a movement: it
    // must neither count nor restart the count.
    if (!MeshMath::hasValidCoordinates(report) || !MeshMath::hasValidCoordinates(parkedAt)) {
        return BicycleMovementResult::ignored();
    }
    if (!(report.timestamp() > parkedAt.timestamp())) return BicycleMovementResult::ignored();
    // A radio repeats its last fix while standing still; a repeat must not
    // complete the count.
    if (lastCoordinate_ && lastCoordinate_->latitude == report.latitude() &&
        lastCoordinate_->longitude == report.longitude()) {
        return BicycleMovementResult::ignored();
    }
    lastCoordinate_ = Coordinate{report.latitude(), report.longitude()};

    const double distance = MeshMath::distanceMeters(parkedAt, report);
    if (!(distance > radius)) {
        outsideCount_ = 0;
        return BicycleMovementResult::inside(distance);
    }
    ++outsideCount_;
    if (outsideCount_ < requiredOutsidePositions_) {
        return BicycleMovementResult::confirming(distance, outsideCount_, requiredOutsidePositions_);
    }
    return BicycleMovementResult::moved(distance);
}

}  // namespace valdrun::core
