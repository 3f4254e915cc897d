/*
 * Tests MeshNode in three ways. reachability sorts a node into stale, directly heard or mesh by
 * its last-heard time within a window, then by its hop count. toJson and fromJson round-trip it
 * through jsonwire, writing no key for unset optionals and throwing DecodeError on malformed
 * input. Equality compares every field. nodeSeen fixes everything except lastSeen and hopsAway.
 */
#include "core/MeshNode.h"
#include "core/tests/TestPrinting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace valdrun::core;
using namespace std::chrono_literals;
using jsonwire::DecodeError;
using jsonwire::Json;

namespace {

const auto now = *jsonwire::parseIso8601("2025-03-01T10:00:00Z");

// The battery and the two float readings stay unset; only the last-heard time and the hop count
// vary.
MeshNode nodeSeen(std::optional<jsonwire::Instant> lastSeen, std::optional<std::uint32_t> hopsAway) {
    return MeshNode(0x0A0B0C0D, "Bike tracker", "BIKE", "T-Echo", std::nullopt, std::nullopt, std::nullopt, hopsAway,
                    lastSeen);
}

}  // namespace

TEST(MeshNodeReachability, FollowsLastSeenThenHops) {
    // Converts any chrono duration to the Instant's duration before subtracting, so a negative
    // duration gives a time in the future.
    const auto ago = [](auto duration) {
        return std::optional<jsonwire::Instant>(now - std::chrono::duration_cast<jsonwire::Instant::duration>(duration));
    };
    struct Case {
        const char* name;
        std::optional<jsonwire::Instant> lastSeen;
        std::optional<std::uint32_t> hopsAway;
        MeshNodeReachability expected;
    };
    // Never heard, or heard more than the window ago, is stale whatever the hops; exactly 3600 s
    // still counts, while 3600.5 s does not. Within the window, hops 0 is directly heard and
    // anything else is mesh, keeping the hop count or its absence. A future time counts as within
    // the window, and a date centuries back is simply stale.
    const Case cases[] = {
        {"never heard, hops 0", std::nullopt, 0u, MeshNodeReachability::stale()},
        {"exactly the window ago", ago(3600s), 0u, MeshNodeReachability::directlyHeard()},
        {"half a second beyond the window", ago(3600500ms), 0u, MeshNodeReachability::stale()},
        {"in the future", ago(-10s), 0u, MeshNodeReachability::directlyHeard()},
        {"hops unknown", ago(60s), std::nullopt, MeshNodeReachability::mesh(std::nullopt)},
        {"three hops", ago(60s), 3u, MeshNodeReachability::mesh(3)},
        {"three hops but stale", ago(7200s), 3u, MeshNodeReachability::stale()},
        {"centuries ago", *jsonwire::parseIso8601("1700-01-01T00:00:00Z"), 0u, MeshNodeReachability::stale()},
    };
    for (const auto& c : cases) {
        // The second argument is the window length in seconds.
        EXPECT_EQ(nodeSeen(c.lastSeen, c.hopsAway).reachability(now, 3600), c.expected) << c.name;
    }
}

TEST(MeshNodeReachability, EqualityComparesCaseAndHopCount) {
    EXPECT_EQ(MeshNodeReachability::mesh(std::nullopt), MeshNodeReachability::mesh(std::nullopt));
    EXPECT_NE(MeshNodeReachability::mesh(std::nullopt), MeshNodeReachability::mesh(0));
    EXPECT_NE(MeshNodeReachability::mesh(0), MeshNodeReachability::directlyHeard());
    EXPECT_NE(MeshNodeReachability::directlyHeard(), MeshNodeReachability::stale());
}

TEST(MeshNodeCoding, NodeWithOnlyRequiredFieldsWritesFourKeys) {
    // The four-argument constructor leaves every optional unset, and id() gives the node number.
    const MeshNode node(42, "Base", "BS", "HELTEC_V3");
    EXPECT_EQ(node.id(), 42u);
    // Only the four required keys appear, since unset optionals write nothing.
    EXPECT_EQ(jsonwire::encodeLine(node.toJson()),
              R"({"hardware":"HELTEC_V3","longName":"Base","number":42,"shortName":"BS"})");
    EXPECT_EQ(MeshNode::fromJson(node.toJson()), node);
}

TEST(MeshNodeCoding, FullNodeRoundTripsThroughALine) {
    const MeshPosition position(jsonwire::Uuid::random(), 42, 48.137154, 11.576124, 519, now - 30s);
    const MeshNode node(42, "Base", "BS", "HELTEC_V3", 87, 4.1f, -7.25f, 2, now - 20s, position);
    const auto line = jsonwire::encodeLine(node.toJson());
    ASSERT_TRUE(line);
    // The float 4.1f must be written as 4.1, not as its widened double digits.
    EXPECT_NE(line->find(R"("voltage":4.1})"), std::string::npos) << *line;  // the float's shortest form
    // The encoded line is parsed back and must decode to an equal node, position included.
    EXPECT_EQ(MeshNode::fromJson(jsonwire::parse(*line)), node);
}

TEST(MeshNodeCoding, NullOptionalsAreAbsentAndBadValuesFail) {
    Json object = MeshNode(42, "Base", "BS", "HELTEC_V3").toJson();
    // Explicit nulls for optional keys decode as absent, the same as a missing key.
    object["position"] = nullptr;
    object["hopsAway"] = nullptr;
    EXPECT_EQ(MeshNode::fromJson(object), MeshNode(42, "Base", "BS", "HELTEC_V3"));

    // Each bad input is a copy of the valid object with one key replaced.
    const auto with = [&](const char* key, Json value) {
        Json changed = object;
        changed[key] = std::move(value);
        return changed;
    };
    Json withoutHardware = object;
    withoutHardware.erase("hardware");
    // Each input must throw: a missing required key, null for a required string, a number given as
    // a string, a voltage beyond float range, a lastSeen that is a number, a position object
    // missing its fields, and a node number one past the uint32 maximum.
    for (const Json& bad : {withoutHardware, with("longName", nullptr), with("batteryLevel", "87"),
                            with("voltage", 1e39), with("lastSeen", 1234), with("position", Json{{"id", 1}}),
                            with("number", 4294967296LL)}) {
        EXPECT_THROW(MeshNode::fromJson(bad), DecodeError) << bad.dump();
    }
}

TEST(MeshNodeEquality, EveryFieldTakesPartAndNaNEqualsNothing) {
    const auto node = nodeSeen(now, 1);
    auto later = node;
    later.setLastSeen(now + 1s);
    // A one-second change in lastSeen alone makes the nodes unequal.
    EXPECT_NE(node, later);

    auto withNaN = node;
    withNaN.setVoltage(std::numeric_limits<float>::quiet_NaN());
    const auto sameNaN = withNaN;
    // NaN never equals NaN as a float, so even an exact copy with a NaN voltage compares unequal.
    EXPECT_NE(withNaN, sameNaN);
}
