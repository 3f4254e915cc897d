/*
 * Tests MeshNodeTable, which holds one record per node number and keeps them in display order.
 * That order puts the guarded node first, then compares long names with a locale-aware comparator
 * that reads digits as numbers, and breaks ties by node number. upsert replaces a record whole and
 * returns the position of the record it replaced. The randomized test compares the kept order
 * after every upsert with a reference built from a std::map and std::stable_sort. Other tests
 * cover displayName fallbacks and the split of nodes into the directly-heard and other-mesh
 * sidebar lists.
 */
#include "core/MeshNodeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>

using namespace valdrun::core;
using namespace std::chrono_literals;

namespace {

// A fixed reference instant for the lastSeen window checks.
const auto now = *jsonwire::parseIso8601("2025-03-01T10:00:00Z");

// Only the number and long name are required. Hops, lastSeen and position default to unset, which
// matters for the reachability and position tests.
MeshNode node(std::uint32_t number, std::string longName, std::string shortName = "",
              std::optional<std::uint32_t> hops = std::nullopt, std::optional<jsonwire::Instant> lastSeen = std::nullopt,
              std::optional<MeshPosition> position = std::nullopt) {
    return MeshNode(number, std::move(longName), std::move(shortName), "heltecV3", std::nullopt, std::nullopt,
                    std::nullopt, hops, lastSeen, std::move(position));
}

// The longitude and the time are fixed; only the node number and the latitude vary.
MeshPosition positionOf(std::uint32_t number, double latitude) {
    return MeshPosition(jsonwire::Uuid::random(), number, latitude, 13.4, std::nullopt, now);
}

// Reduces a node list to its numbers so that whole orders can be compared at once.
std::vector<std::uint32_t> numbers(const std::vector<MeshNode>& nodes) {
    std::vector<std::uint32_t> out;
    for (const auto& n : nodes) out.push_back(n.number());
    return out;
}

// The order by its definition: a stable sort of the records taken in node
// number order.
std::vector<std::uint32_t> definedOrder(const std::map<std::uint32_t, MeshNode>& records,
                                        std::optional<std::uint32_t> guarded,
                                        const text::LocalizedStandardComparator& names) {
    // std::map iterates in ascending key order, so the stable sort leaves equal-comparing records
    // in node number order. That is the tie-break the table must reproduce.
    std::vector<MeshNode> nodes;
    for (const auto& [number, record] : records) nodes.push_back(record);
    std::stable_sort(nodes.begin(), nodes.end(),
                     [&](const MeshNode& a, const MeshNode& b) { return compareNodesForDisplay(a, b, guarded, names); });
    return numbers(nodes);
}

}  // namespace

TEST(MeshNodeTable, OrdersTheGuardedNodeFirstThenByLongNameNumerically) {
    MeshNodeTable table("en_US");
    table.upsert(node(5, "Tracker 10"), std::nullopt);
    table.upsert(node(3, "tracker 2"), std::nullopt);
    table.upsert(node(9, "Base"), std::nullopt);
    table.upsert(node(1, ""), std::nullopt);
    // The empty long name sorts first, and "tracker 2" comes before "Tracker 10": the comparison
    // ignores case here and compares the digits as numbers, not as text.
    EXPECT_EQ(numbers(table.nodes()), (std::vector<std::uint32_t>{1, 9, 3, 5}));

    // The guarded node counts only once the table is ordered for it.
    table.upsert(node(5, "Tracker 10"), 5u);
    // Re-upserting node 5 with guarded 5 reorders the table and moves node 5 to the front.
    EXPECT_EQ(numbers(table.nodes()), (std::vector<std::uint32_t>{5, 1, 9, 3}));
    // A guarded node not in the table changes nothing of the others' order.
    table.sortForDisplay(77u);
    // sortForDisplay re-sorts the existing records for the given guarded node without any upsert.
    EXPECT_EQ(numbers(table.nodes()), (std::vector<std::uint32_t>{1, 9, 3, 5}));
    table.sortForDisplay(std::nullopt);
    EXPECT_EQ(numbers(table.nodes()), (std::vector<std::uint32_t>{1, 9, 3, 5}));
}

TEST(MeshNodeTable, EqualLongNamesKeepNodeNumberOrder) {
    MeshNodeTable table("en_US");
    // Equal names are inserted in scrambled number order, and the two empty names are added after
    // them. The expected order shows the empty names first, and every tie ordered by number.
    for (const std::uint32_t number : {40u, 7u, 19u, 2u}) table.upsert(node(number, "Same"), std::nullopt);
    table.upsert(node(30, ""), std::nullopt);
    table.upsert(node(10, ""), std::nullopt);
    EXPECT_EQ(numbers(table.nodes()), (std::vector<std::uint32_t>{10, 30, 2, 7, 19, 40}));
}

// Many replacements, renames and changes of the guarded node: the kept order
// is always the stable sort's.
TEST(MeshNodeTable, KeptOrderIsAlwaysTheStableSortOfTheRecords) {
    const text::LocalizedStandardComparator names("en_US");
    MeshNodeTable table("en_US");
    std::map<std::uint32_t, MeshNode> records;
    // A fixed seed makes the 600 steps the same on every run, so a failing step number can be
    // reproduced.
    std::mt19937 random(7);
    const std::vector<std::string> longNames = {"", "Alpha", "alpha", "Node 2", "Node 10", "Äpfel", "Zulu", "node 2"};
    std::optional<std::uint32_t> guarded;
    for (int step = 0; step < 600; ++step) {
        // With only 40 possible numbers, most steps replace an existing record rather than add
        // one.
        const std::uint32_t number = random() % 40;
        // About one step in fifteen changes the guarded node, a third of those to none. The new
        // guarded number may not be in the table yet.
        if (random() % 15 == 0) guarded = random() % 3 == 0 ? std::nullopt : std::optional<std::uint32_t>(random() % 40);
        MeshNode record = node(number, longNames[random() % longNames.size()]);
        records.insert_or_assign(number, record);
        table.upsert(record, guarded);
        ASSERT_EQ(numbers(table.nodes()), definedOrder(records, guarded, names)) << "step " << step;
        // find returns a pointer to the stored record, which must equal the last record upserted
        // for that number.
        for (const auto& [n, r] : records) ASSERT_EQ(*table.find(n), r);
    }
    EXPECT_EQ(table.size(), records.size());
}

TEST(MeshNodeTable, ReplacesRecordsWholeAndReturnsThePreviousPosition) {
    MeshNodeTable table("en_US");
    const auto first = positionOf(4, 52.5);
    // The first upsert of a number has no earlier record, so there is no previous position to
    // return.
    EXPECT_EQ(table.upsert(node(4, "Bike", "BK", 0, now, first), std::nullopt), std::nullopt);
    // The replaced record's position comes back even though the new record has none.
    EXPECT_EQ(table.upsert(node(4, "Bike"), std::nullopt), first);
    EXPECT_EQ(table.find(4)->position(), std::nullopt);  // fields are not merged
    EXPECT_EQ(table.find(4)->shortName(), "");
    // The record just replaced had no position, so nothing is returned.
    EXPECT_EQ(table.upsert(node(4, "Bike"), std::nullopt), std::nullopt);
    // An unknown number gives a null pointer, not an exception.
    EXPECT_EQ(table.find(5), nullptr);

    table.clear();
    EXPECT_TRUE(table.nodes().empty());
    EXPECT_EQ(table.find(4), nullptr);
}

TEST(MeshNodeTable, DisplayNames) {
    MeshNodeTable table("en_US");
    table.upsert(node(1, "Bicycle", "BK"), std::nullopt);
    table.upsert(node(2, "", "AB"), std::nullopt);
    table.upsert(node(3, "", ""), std::nullopt);
    table.upsert(node(4, "  ", "XY"), std::nullopt);
    // 0xFFFFFFFF is given a long name here, yet its display name below is "Everyone".
    table.upsert(node(0xFFFFFFFF, "Broadcast?"), std::nullopt);
    struct Case {
        std::uint32_t number;
        std::string name;
    };
    // The fallback runs long name, then short name, then "!" followed by eight lowercase hex
    // digits. A whitespace-only long name still counts as a name. Numbers not in the table get the
    // hex form too, for example 6699 = 0x1a2b → "!00001a2b".
    for (const auto& c : {Case{0xFFFFFFFF, "Everyone"}, Case{1, "Bicycle"}, Case{2, "AB"}, Case{3, "!00000003"},
                          Case{4, "  "}, Case{6699, "!00001a2b"}, Case{0, "!00000000"}, Case{0xDEADBEEF, "!deadbeef"}}) {
        EXPECT_EQ(table.displayName(c.number), c.name) << c.number;
    }
}

TEST(MeshNodeTable, SidebarListsLeaveOutTheBaseAndTheGuardedNode) {
    MeshNodeTable table("en_US");
    // Node 1 plays the base and node 2 the guarded node in the calls below; the other nodes vary
    // in hop count and last-heard time.
    table.upsert(node(1, "Base", "", 0, now), std::nullopt);
    table.upsert(node(2, "Bike", "", 0, now), std::nullopt);
    table.upsert(node(3, "Direct", "", 0, now - 3600s), std::nullopt);  // at the window's edge: still heard
    table.upsert(node(4, "Far", "", 2, now), std::nullopt);
    table.upsert(node(5, "Never heard", "", 0), std::nullopt);
    table.upsert(node(6, "Old", "", 0, now - 3601s), std::nullopt);
    table.upsert(node(7, "Unknown hops", "", std::nullopt, now), std::nullopt);

    // Directly heard means hops 0 and heard no more than 3600 s ago, excluding the local and
    // guarded nodes. Every remaining node except those two falls into the other list: two hops,
    // never heard, 3601 s ago, or unknown hops.
    EXPECT_EQ(numbers(table.directlyHeardNodes(1u, 2u, now)), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(numbers(table.otherMeshNodes(1u, 2u, now)), (std::vector<std::uint32_t>{4, 5, 6, 7}));
    // With neither a local nor a guarded node, nothing is excluded, so nodes 1 and 2 appear among
    // the directly heard.
    EXPECT_EQ(numbers(table.directlyHeardNodes(std::nullopt, std::nullopt, now)), (std::vector<std::uint32_t>{1, 2, 3}));
}
