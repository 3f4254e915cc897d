#pragma once

#include "core/MeshPosition.h"

#include <cstdint>
#include <optional>

namespace valdrun::core {

// The detector's verdict on one position report of the guarded node.
class BicycleMovementResult {
public:
    enum class Kind {
        inside,      // within the radius; the outside count is back to 0
        confirming,  // outside, but fewer successive outside reports than required
        moved,       // outside, and at least the required successive outside reports
        ignored,     // not newer than the mark, the same coordinates again, or not on Earth
    };

    static BicycleMovementResult inside(double distance) { return {Kind::inside, distance, 0, 0}; }
    static BicycleMovementResult confirming(double distance, std::int64_t count, std::int64_t required) {
        return {Kind::confirming, distance, count, required};
    }
    static BicycleMovementResult moved(double distance) { return {Kind::moved, distance, 0, 0}; }
    static BicycleMovementResult ignored() { return {Kind::ignored, 0.0, 0, 0}; }

    Kind kind() const { return kind_; }
    // Metres from the marked position; 0 for `ignored`.
    double distance() const { return distance_; }
    // Outside count after this report and the number required; `confirming` only.
    std::int64_t count() const { return count_; }
    std::int64_t required() const { return required_; }

    friend bool operator==(const BicycleMovementResult&, const BicycleMovementResult&) = default;

private:
    BicycleMovementResult(Kind kind, double distance, std::int64_t count, std::int64_t required)
        : kind_(kind), distance_(distance), count_(count), required_(required) {}

    Kind kind_;
    double distance_;
    std::int64_t count_;
    std::int64_t required_;
};

// Decides, report by report, whether the guarded node has left the marked area:
// a number of successive new reports outside the radius make `moved`, and one
// inside report starts the count again. A copy is an independent detector.
class BicycleMovementDetector {
public:
    // Fewer than 2 required reports would let one stray fix raise an alert, so
    // any value below 2 is taken as 2.
    explicit BicycleMovementDetector(std::int64_t requiredOutsidePositions);

    std::int64_t requiredOutsidePositions() const { return requiredOutsidePositions_; }

    // Forgets the outside count and the last coordinates.
    void reset();

    // Reports that are not newer than the marked position, that repeat the
    // last evaluated coordinates exactly, or that (like the mark) cannot lie
    // on Earth are ignored and change nothing.
    BicycleMovementResult evaluate(const MeshPosition& report, const MeshPosition& parkedAt, double radius);

private:
    struct Coordinate {
        double latitude;
        double longitude;
    };

    std::int64_t requiredOutsidePositions_;
    std::int64_t outsideCount_ = 0;
    std::optional<Coordinate> lastCoordinate_;
};

}  // namespace valdrun::core
