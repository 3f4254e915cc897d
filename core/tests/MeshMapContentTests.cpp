/*
 * Covers the functions that feed the map. positionedMeshtasticDevices collects node positions in
 * the order of the node list. meshMapMarkers turns those nodes into titled, coloured markers,
 * picking the colour and symbol from the guarded node and the guard profile. meshMapMovementPath
 * selects one node's recent history as a path. Every case measures time against the fixed instant
 * `now`, and the helpers build nodes and positions with only the fields under test set.
 */
#include "core/MeshMapContent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace valdrun::core;
using namespace std::chrono_literals;

namespace {

// A fixed instant keeps the 24-hour window checks the same on every run; the dereference assumes
// the literal parses.
const auto now = *jsonwire::parseIso8601("2025-03-02T10:00:00Z");

// Each position gets a fresh random id, no altitude, and by default the shared instant as its
// time.
MeshPosition at(std::uint32_t node, double latitude, double longitude, jsonwire::Instant when = now) {
    return MeshPosition(jsonwire::Uuid::random(), node, latitude, longitude, std::nullopt, when);
}

// The hardware name is fixed and all optional readings are left unset, so only the number, the
// names and the position differ between nodes.
MeshNode node(std::uint32_t number, std::string longName, std::string shortName,
              std::optional<MeshPosition> position = std::nullopt) {
    return MeshNode(number, std::move(longName), std::move(shortName), "heltecV3", std::nullopt, std::nullopt,
                    std::nullopt, std::nullopt, std::nullopt, std::move(position));
}

}  // namespace

TEST(MeshMapContent, PositionedDevicesAndMarkersFollowTheNodesOrder) {
    const auto guardedAt = at(2, 52.52, 13.40);
    const auto hikerAt = at(3, 52.50, 13.38);
    // A radio that reports nonsense still has a position; the map leaves it
    // out when it draws and fits.
    const auto strayAt = at(4, 214.0, std::numeric_limits<double>::quiet_NaN());
    // Five nodes in a deliberately unsorted order: node 1 has no position, node 5 has empty long
    // and short names, and node 4 carries coordinates off the Earth. So four of them are
    // positioned, in the order 2, 3, 5, 4.
    const std::vector nodes{node(2, "Bicycle", "BK", guardedAt), node(1, "Base", "BS"), node(3, "", "HA", hikerAt),
                            node(5, "", "", at(5, 52.0, 13.0)), node(4, "Stray", "ST", strayAt)};

    const auto positioned = positionedMeshtasticDevices(nodes);
    ASSERT_EQ(positioned.size(), 4u);
    EXPECT_EQ(positioned[0], guardedAt);
    EXPECT_EQ(positioned[1], hikerAt);
    // Index 3 is the stray node's, because node 1 was skipped. Its impossible latitude comes
    // through unchanged, so this function does not filter by coordinate validity.
    EXPECT_EQ(positioned[3].latitude(), 214.0);
    EXPECT_TRUE(positionedMeshtasticDevices({node(1, "Base", "BS")}).empty());

    // Only a guarded node that has a position turns orange. Its symbol then depends on the
    // profile: "bicycle" for the bicycle profile and "shield.checkered" for the general one. A
    // missing guarded node, or one without a position, leaves every marker blue with
    // "location.fill".
    const struct {
        std::optional<std::uint32_t> guarded;
        GuardProfile profile;
        std::string_view guardedColour, guardedSymbol;
    } cases[] = {
        {2u, GuardProfile::bicycle, "orange", "bicycle"},
        {2u, GuardProfile::general, "orange", "shield.checkered"},
        {std::nullopt, GuardProfile::bicycle, "blue", "location.fill"},
        {1u, GuardProfile::bicycle, "blue", "location.fill"},  // the guarded node has no position
    };
    for (const auto& c : cases) {
        const auto markers = meshMapMarkers(nodes, c.guarded, c.profile);
        // The marker count matches the positioned count, with the invalid node 4 still last,
        // whichever node is guarded.
        ASSERT_EQ(markers.size(), 4u);
        EXPECT_EQ(markers[0], (MeshMapMarker{2, "Bicycle", 52.52, 13.40, c.guardedColour, c.guardedSymbol}));
        // The short name stands in for an empty long name; nothing stands in for both.
        EXPECT_EQ(markers[1], (MeshMapMarker{3, "HA", 52.50, 13.38, "blue", "location.fill"}));
        // Node 5 has neither name, so its title stays empty.
        EXPECT_EQ(markers[2].title, "");
        EXPECT_EQ(markers[3].number, 4u);
    }
}

TEST(MeshMapContent, MovementPathIsTheLastDayWithAtLeastTwoPoints) {
    // Points sit at exactly 24 h, one second past 24 h, 1 h and 1 min before `now`. A point from
    // node 8 is mixed into the history to check filtering by node.
    const auto dayAgo = at(7, 52.50, 13.40, now - 24h);
    const auto justOlder = at(7, 52.49, 13.40, now - 24h - 1s);
    const auto hourAgo = at(7, 52.51, 13.41, now - 1h);
    const auto latest = at(7, 52.52, 13.42, now - 1min);
    const auto otherNode = at(8, 52.53, 13.43, now - 2h);
    using Path = std::vector<MeshPosition>;

    // Histories are given newest-first or mixed on purpose. The expected path is oldest-first,
    // holds only the chosen node's points no older than 24 h (the bound is inclusive), and is
    // empty unless at least two points qualify.
    const struct {
        const char* what;
        std::optional<std::uint32_t> node;
        Path history;
        Path path;
    } cases[] = {
        {"no node chosen", std::nullopt, {latest, hourAgo}, {}},
        {"oldest first, from exactly a day ago", 7u, {latest, otherNode, dayAgo, hourAgo}, {dayAgo, hourAgo, latest}},
        {"a second older than a day is left out", 7u, {justOlder, hourAgo, latest}, {hourAgo, latest}},
        {"one recent point draws no path", 7u, {justOlder, latest, otherNode}, {}},
        {"only older points draw no path", 7u, {justOlder}, {}},
        {"another node's points are not the chosen node's", 9u, {latest, hourAgo}, {}},
    };
    for (const auto& c : cases) {
        // The chosen node, the unordered history and the reference time go in; the path or an
        // empty vector comes out, and `what` names the failing case.
        EXPECT_EQ(meshMapMovementPath(c.node, c.history, now), c.path) << c.what;
    }
}
