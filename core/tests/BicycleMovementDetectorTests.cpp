/*
 * Exercises the bicycle guard's movement detector, which judges each position report against a
 * marked parked position and a radius in metres. It answers inside, confirming with a count,
 * moved, or ignored. Reports are built a set number of metres north of one fixed mark, and
 * expected distances come from MeshMath, so results can be compared with plain equality. The
 * detector keeps a running count of successive outside reports and the last coordinates it judged,
 * so each test feeds reports in time order to one instance. The guard profile's raw values, titles
 * and symbols are checked here too.
 */
#include "core/BicycleMovementDetector.h"
#include "core/GuardProfile.h"
#include "core/MeshMath.h"
#include "core/tests/TestPrinting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace valdrun::core;
using namespace std::chrono_literals;
using Result = BicycleMovementResult;

namespace {

// Every report is timed relative to this mark; a report at or before it is ignored, as the
// old-reports test shows.
const auto parkedTime = *jsonwire::parseIso8601("2025-03-01T10:00:00Z");
const MeshPosition parked(jsonwire::Uuid::random(), 7, 52.0, 13.0, std::nullopt, parkedTime);
// Turns metres north into degrees of latitude so that report(120, …) lands about 120 m from the
// mark, which the first movement test checks to within 0.01 m.
constexpr double metresPerDegree = 111'194.9266;

// A report `metresNorth` from the parked position, `secondsLater` after it.
MeshPosition report(double metresNorth, int secondsLater, double longitude = 13.0) {
    // Only the latitude moves, so each distance is a straight north offset; passing another
    // longitude gives a new fix even at the same latitude.
    return MeshPosition(jsonwire::Uuid::random(), 7, 52.0 + metresNorth / metresPerDegree, longitude, std::nullopt,
                        parkedTime + std::chrono::seconds(secondsLater));
}

// Expected results use this same distance, so they can be compared exactly with what the detector
// returns.
double distanceOf(const MeshPosition& position) { return MeshMath::distanceMeters(parked, position); }

}  // namespace

TEST(BicycleMovementDetector, NeverRequiresFewerThanTwoReports) {
    // Requests below two are raised to two, so -5, 0 and 1 all need two outside reports, while 3
    // stays 3.
    for (const auto& [given, expected] : {std::pair{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}}) {
        EXPECT_EQ(BicycleMovementDetector(given).requiredOutsidePositions(), expected) << given;
    }
}

TEST(BicycleMovementDetector, TwoSuccessiveOutsideReportsMakeMoved) {
    BicycleMovementDetector detector(2);
    const auto first = report(120, 60);
    const auto second = report(130, 120);
    const auto third = report(140, 180);
    EXPECT_NEAR(distanceOf(first), 120.0, 0.01);
    // 120 m is beyond the 75 m radius, so the first outside report is confirming, with count 1 of
    // the required 2.
    EXPECT_EQ(detector.evaluate(first, parked, 75), Result::confirming(distanceOf(first), 1, 2));
    EXPECT_EQ(detector.evaluate(second, parked, 75), Result::moved(distanceOf(second)));
    // Moved stays moved until a report comes back inside, which restarts the count.
    EXPECT_EQ(detector.evaluate(third, parked, 75), Result::moved(distanceOf(third)));
    // 10 m is within 75 m, so the result is inside and the outside count drops back; the next
    // outside report starts again at 1 of 2.
    const auto back = report(10, 240);
    EXPECT_EQ(detector.evaluate(back, parked, 75), Result::inside(distanceOf(back)));
    const auto outAgain = report(200, 300);
    EXPECT_EQ(detector.evaluate(outAgain, parked, 75), Result::confirming(distanceOf(outAgain), 1, 2));
}

TEST(BicycleMovementDetector, InsideReportRestartsTheCount) {
    BicycleMovementDetector detector(2);
    // The inside report between the two outside ones means the last report counts as the first
    // again rather than completing the pair.
    const auto out1 = report(120, 60), in = report(20, 120), out2 = report(150, 180);
    EXPECT_EQ(detector.evaluate(out1, parked, 75).kind(), Result::Kind::confirming);
    EXPECT_EQ(detector.evaluate(in, parked, 75), Result::inside(distanceOf(in)));
    EXPECT_EQ(detector.evaluate(out2, parked, 75), Result::confirming(distanceOf(out2), 1, 2));
}

TEST(BicycleMovementDetector, DistanceEqualToRadiusIsInside) {
    const auto edge = report(75, 60);
    const double d = distanceOf(edge);
    // Outside means strictly farther than the radius: a radius equal to the distance gives inside,
    // while the next double below it makes the same report confirming.
    EXPECT_EQ(BicycleMovementDetector(2).evaluate(edge, parked, d), Result::inside(d));
    EXPECT_EQ(BicycleMovementDetector(2).evaluate(edge, parked, std::nextafter(d, 0.0)).kind(),
              Result::Kind::confirming);
}

TEST(BicycleMovementDetector, IgnoresOldReportsAndRepeatedCoordinates) {
    BicycleMovementDetector detector(2);
    // Not newer than the marked position: ignored however far away, and the
    // coordinates are not remembered.
    EXPECT_EQ(detector.evaluate(report(5000, 0), parked, 75), Result::ignored());
    // Sixty seconds before the mark is ignored in the same way, and neither report counts toward
    // the pair.
    EXPECT_EQ(detector.evaluate(report(5000, -60), parked, 75), Result::ignored());

    // A device that stays outside repeating one fix never completes the count.
    const auto outside = report(5000, 60);
    EXPECT_EQ(detector.evaluate(outside, parked, 75).kind(), Result::Kind::confirming);
    // Same latitude and longitude at a later time, with a different fifth argument: still a
    // repeat, so the count stays at 1, and repeating it again changes nothing.
    const MeshPosition repeat(jsonwire::Uuid::random(), 7, outside.latitude(), outside.longitude(), 3,
                              parkedTime + 120s);
    EXPECT_EQ(detector.evaluate(repeat, parked, 75), Result::ignored());
    EXPECT_EQ(detector.evaluate(repeat, parked, 75), Result::ignored());

    // Another longitude at the same latitude is a new fix.
    const auto moved = report(5000, 180, 13.0001);
    // Count goes from 1 to 2, so the pair is complete and the result is moved.
    EXPECT_EQ(detector.evaluate(moved, parked, 75), Result::moved(distanceOf(moved)));
}

TEST(BicycleMovementDetector, RepeatedInsideCoordinatesAreIgnoredToo) {
    BicycleMovementDetector detector(2);
    EXPECT_EQ(detector.evaluate(report(10, 60), parked, 75).kind(), Result::Kind::inside);
    // Inside reports are remembered too: the same 10 m fix a minute later is ignored instead of
    // being reported inside again.
    EXPECT_EQ(detector.evaluate(report(10, 120), parked, 75), Result::ignored());
}

TEST(BicycleMovementDetector, ResetForgetsCountAndLastCoordinates) {
    BicycleMovementDetector detector(3);
    const auto outside = report(300, 60);
    EXPECT_EQ(detector.evaluate(outside, parked, 75), Result::confirming(distanceOf(outside), 1, 3));
    // Second of three required outside reports.
    EXPECT_EQ(detector.evaluate(report(310, 120), parked, 75).count(), 2);

    // The copy takes the count and last coordinates with it, so it keeps count 2 after the
    // original is reset.
    const auto copy = detector;  // an independent detector
    detector.reset();
    EXPECT_EQ(detector.requiredOutsidePositions(), 3);
    // After reset the last report's coordinates are no longer a repeat, and the count restarts at
    // 1 of 3, while the required count is kept.
    EXPECT_EQ(detector.evaluate(report(310, 180), parked, 75).count(), 1);

    auto untouched = copy;
    // 320 m is a new fix for the copy, taking its count from 2 to 3, so it reports moved.
    EXPECT_EQ(untouched.evaluate(report(320, 240), parked, 75), Result::moved(distanceOf(report(320, 240))));
}

TEST(GuardProfile, RawValuesTitlesAndSymbols) {
    // Raw values are the lowercase identifiers, and id returns the same string; parsing is
    // case-sensitive, so "Bicycle" and the empty string give no profile.
    EXPECT_EQ(allCases<GuardProfile>(), (std::array{GuardProfile::general, GuardProfile::bicycle}));
    EXPECT_EQ(rawValue(GuardProfile::general), "general");
    EXPECT_EQ(id(GuardProfile::bicycle), "bicycle");
    EXPECT_EQ(title(GuardProfile::general), "General");
    EXPECT_EQ(title(GuardProfile::bicycle), "Bicycle");
    EXPECT_EQ(systemImage(GuardProfile::general), "shield.checkered");
    EXPECT_EQ(systemImage(GuardProfile::bicycle), "bicycle");
    EXPECT_EQ(fromRawValue<GuardProfile>("bicycle"), GuardProfile::bicycle);
    EXPECT_EQ(fromRawValue<GuardProfile>("Bicycle"), std::nullopt);
    EXPECT_EQ(fromRawValue<GuardProfile>(""), std::nullopt);
}

TEST(BicycleMovementDetector, AReportOnTheFarSideOfTheEarthIsOutside) {
    const MeshPosition parkedSouth(jsonwire::Uuid::random(), 7, -87.5, 10.0, std::nullopt, parkedTime);
    // The report sits at the exact antipode of the mark, half the Earth away, and the distance
    // there must still come out as outside the 75 m radius.
    const MeshPosition antipode(jsonwire::Uuid::random(), 7, 87.5, -170.0, std::nullopt, parkedTime + 60s);
    BicycleMovementDetector detector(2);
    EXPECT_EQ(detector.evaluate(antipode, parkedSouth, 75).kind(), Result::Kind::confirming);
}

// A position that cannot lie on Earth measures nothing: it neither counts nor
// restarts the count, and the next real report is judged as if it never came.
TEST(BicycleMovementDetector, IgnoresPositionsOffTheEarth) {
    // Every impossible report is timed at 90 s, between the real reports at 60 s and 120 s.
    const auto offEarth = [](double latitude, double longitude) {
        return MeshPosition(jsonwire::Uuid::random(), 7, latitude, longitude, std::nullopt, parkedTime + 90s);
    };
    BicycleMovementDetector detector(2);
    EXPECT_EQ(detector.evaluate(report(120, 60), parked, 75).kind(), Result::Kind::confirming);
    // Latitude beyond 90, longitude beyond -180, a huge value and NaN are each ignored.
    for (const auto& impossible : {offEarth(1e300, 13.0), offEarth(91.0, 13.0), offEarth(52.0, -180.5),
                                   offEarth(std::nan(""), 13.0)}) {
        EXPECT_EQ(detector.evaluate(impossible, parked, 75), Result::ignored()) << impossible.latitude();
    }
    const auto second = report(130, 120);
    // The count of 1 from the 60 s report survived the ignored reports, so this second outside
    // report completes the pair.
    EXPECT_EQ(detector.evaluate(second, parked, 75), Result::moved(distanceOf(second)));

    // Nor does a mark off the Earth measure anything.
    const MeshPosition impossibleMark(jsonwire::Uuid::random(), 7, 1e300, 13.0, std::nullopt, parkedTime);
    // A fresh detector with an impossible mark ignores even a report that would otherwise start
    // the count.
    EXPECT_EQ(BicycleMovementDetector(2).evaluate(report(120, 60), impossibleMark, 75), Result::ignored());
}
