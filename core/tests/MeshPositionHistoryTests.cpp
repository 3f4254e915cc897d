/*
 * Checks MeshPositionHistory's two selectors over lists of MeshPosition reports. positions keeps
 * one node's reports at or after an optional bound and orders them by timestamp, with equal
 * timestamps left in input order. recentMovementPositions keeps a node's reports from the 24 hours
 * before a given instant. Every report is built relative to one fixed instant, so each expected
 * order follows from the offsets alone, and the input vector must come back unchanged.
 */
#include "core/MeshPositionHistory.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace valdrun::core;
using namespace std::chrono_literals;

namespace {

const auto at10 = *jsonwire::parseIso8601("2025-03-01T10:00:00Z");

// Builds a report for node at at10 plus afterTen, with a fresh random id, longitude 13 and no
// altitude; reports with equal fields still differ by id, so expectations name the very objects
// passed in.
MeshPosition report(std::uint32_t node, std::chrono::seconds afterTen, double latitude = 52.0) {
    return MeshPosition(jsonwire::Uuid::random(), node, latitude, 13.0, std::nullopt, at10 + afterTen);
}

}  // namespace

TEST(MeshPositionHistory, SelectsOneNodeSortedStablyByTime) {
    const auto p1005 = report(7, 5min);
    const auto p1001 = report(7, 1min);
    const auto other = report(8, 2min);
    // p1003a and p1003b share 10:03 and must come out a before b, as the input holds them.
    const auto p1003a = report(7, 3min, 52.1);
    const auto p1003b = report(7, 3min, 52.2);
    const std::vector input{p1005, p1001, other, p1003a, p1003b};

    EXPECT_EQ(MeshPositionHistory::positions(7, input, std::nullopt),
              (std::vector{p1001, p1003a, p1003b, p1005}));
    EXPECT_EQ(MeshPositionHistory::positions(8, input, std::nullopt), std::vector{other});
    EXPECT_TRUE(MeshPositionHistory::positions(9, input, std::nullopt).empty());
    EXPECT_TRUE(MeshPositionHistory::positions(7, {}, std::nullopt).empty());
    EXPECT_EQ(input.front(), p1005);  // the input is left as it was
}

TEST(MeshPositionHistory, SinceBoundIsInclusive) {
    const auto early = report(7, 2min);
    const auto atBound = report(7, 3min);
    const std::vector input{atBound, early};
    EXPECT_EQ(MeshPositionHistory::positions(7, input, at10 + 3min), std::vector{atBound});
    // One second after early's 10:02 already drops it, so the bound compares exact instants.
    EXPECT_EQ(MeshPositionHistory::positions(7, input, at10 + 2min + 1s), std::vector{atBound});
    EXPECT_EQ(MeshPositionHistory::positions(7, input, at10 + 2min), (std::vector{early, atBound}));
}

TEST(MeshPositionHistory, RecentMovementReachesBackExactlyADay) {
    const auto dayBefore = report(7, 0s);
    // At 09:59:59 this one falls a second outside the window ending at at10 + 24h, while dayBefore
    // at 10:00 sits on the edge and is kept.
    const auto justTooOld = report(7, -1s);
    const auto later = report(7, 30min);
    const auto other = report(8, 1min);
    const std::vector input{later, justTooOld, other, dayBefore};
    EXPECT_EQ(MeshPositionHistory::recentMovementPositions(7, input, at10 + 24h), (std::vector{dayBefore, later}));
    // Forty-eight hours on, even the 10:30 report is more than a day old.
    EXPECT_TRUE(MeshPositionHistory::recentMovementPositions(7, input, at10 + 48h).empty());
}
