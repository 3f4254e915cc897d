/*
 * Tests the pure rules behind the mesh panes. These cover which sidebar sections and rows appear
 * and in what order, and the texts, icons and badges of node rows. They also cover the node
 * inspector's header, status, connection, coordinate and movement texts, the guard panel's inside
 * check and metre texts, and the message view's recipient list and bubble headers. All
 * time-dependent cases use the fixed `now`.
 */
#include "core/BluetoothPaneTexts.h"
#include "core/GuardPanelRules.h"
#include "core/LocalNetworkPaneTexts.h"
#include "core/MeshNodeTexts.h"
#include "core/MeshSidebarRules.h"
#include "core/MessagesViewRules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

using namespace valdrun::core;
using namespace std::chrono_literals;

namespace {

// Fixed reference instant for the one-hour and 24-hour checks.
const jsonwire::Instant now = *jsonwire::parseIso8601("2026-12-14T10:18:30Z");

// A position ten minutes old, well inside both windows.
MeshPosition positionOf(std::uint32_t number) {
    return MeshPosition(jsonwire::Uuid(), number, 52.52, 13.405, std::nullopt, now - 10min);
}

// Only the node number varies unless a case needs particular names.
MeshNode node(std::uint32_t number, std::string longName = "Node", std::string shortName = "ND") {
    return MeshNode(number, std::move(longName), std::move(shortName), "HELTEC_V3");
}

// Builds a node last heard `ago` before `now` with the given hop count, and a position when asked.
MeshNode heard(std::uint32_t number, std::chrono::seconds ago, std::optional<std::uint32_t> hops,
               bool withPosition = false) {
    MeshNode record = node(number);
    record.setLastSeen(now - ago);
    record.setHopsAway(hops);
    if (withPosition) record.setPosition(positionOf(number));
    return record;
}

// --- Sidebar ---------------------------------------------------------------

TEST(MeshSidebarRules, ContentFollowsNodesThenPorts) {
    // The first argument counts nodes and the second counts ports. Any node wins over ports, and
    // with neither the result is noPorts.
    EXPECT_EQ(meshSidebarContent(0, 0), MeshSidebarContent::noPorts);
    EXPECT_EQ(meshSidebarContent(0, 2), MeshSidebarContent::ports);
    EXPECT_EQ(meshSidebarContent(1, 0), MeshSidebarContent::nodes);
    EXPECT_EQ(meshSidebarContent(3, 2), MeshSidebarContent::nodes);
}

TEST(MeshSidebarRules, SectionsComeInTheirFixedOrderAndOnlyWhenTheirConditionHolds) {
    using S = MeshSidebarSection;
    using K = MeshSidebarRow::Kind;
    // The cases below reuse these four nodes as base, guarded, near and far.
    const MeshNode base = node(1, "Base"), guarded = node(2, "Bike"), near = node(3, "Near"), far = node(4, "Far");
    struct Case {
        std::string name;
        std::vector<MeshNode> nodes;
        std::vector<MeshNode> directlyHeard;
        std::vector<MeshNode> otherMesh;
        bool connected;
        std::optional<std::uint32_t> localNode;
        std::optional<std::uint32_t> guardedNode;
        std::vector<MeshSidebarRow> rows;
    };
    // The active base station row appears only while connected. The guarded section appears only
    // if the guarded node is among the nodes. Rows for directly heard and other mesh nodes come
    // straight from the given lists. The base row appears only if the local node is in the table.
    // The empty-mesh notice appears, in these cases, only when the base is listed and nothing else
    // is. Sections keep one fixed order.
    const std::vector<Case> cases = {
        {"all six sections",
         {guarded, base, far, near},
         {near},
         {far},
         true,
         1u,
         2u,
         {{S::activeBaseStation, K::baseStation},
          {S::guardedDevice, K::node, 2},
          {S::directlyHeard, K::node, 3},
          {S::meshNodes, K::node, 4},
          {S::base, K::node, 1, true}}},
        {"only the base node: active base station, base, then the notice",
         {base},
         {},
         {},
         true,
         1u,
         std::nullopt,
         {{S::activeBaseStation, K::baseStation}, {S::base, K::node, 1, true}, {S::emptyMesh, K::notice}}},
        {"the base node while not connected",
         {base},
         {},
         {},
         false,
         1u,
         std::nullopt,
         {{S::base, K::node, 1, true}, {S::emptyMesh, K::notice}}},
        {"no local node known: neither base nor notice",
         {near, far},
         {near},
         {far},
         true,
         std::nullopt,
         std::nullopt,
         {{S::activeBaseStation, K::baseStation}, {S::directlyHeard, K::node, 3}, {S::meshNodes, K::node, 4}}},
        {"a guarded node the table lacks has no section",
         {near},
         {near},
         {},
         false,
         std::nullopt,
         9u,
         {{S::directlyHeard, K::node, 3}}},
        {"a local node the table lacks has no base row, and no notice while others are listed",
         {far},
         {},
         {far},
         false,
         1u,
         std::nullopt,
         {{S::meshNodes, K::node, 4}}},
    };
    for (const auto& c : cases) {
        // The input fields, in order, are the nodes, the directly heard list, the other mesh list,
        // the connection state, the local node and the guarded node.
        EXPECT_EQ(meshSidebarRows({c.nodes, c.directlyHeard, c.otherMesh, c.connected, c.localNode, c.guardedNode}),
                  c.rows)
            << c.name;
    }
    EXPECT_EQ(meshSidebarSectionTitle(S::activeBaseStation), "Active base station");
    EXPECT_EQ(meshSidebarSectionTitle(S::guardedDevice), "Guarded device");
    EXPECT_EQ(meshSidebarSectionTitle(S::directlyHeard), "Nearby · directly heard");
    EXPECT_EQ(meshSidebarSectionTitle(S::meshNodes), "Mesh nodes");
    EXPECT_EQ(meshSidebarSectionTitle(S::base), "Base");
    // The notice section has no title.
    EXPECT_EQ(meshSidebarSectionTitle(S::emptyMesh), "");
}

// --- Node rows ---------------------------------------------------------------

TEST(NodeRowTexts, NamesFallBackFromLongToShortToTheNumber) {
    EXPECT_EQ(nodeName(node(0x1a2b, "Hiker", "HK")), "Hiker");
    EXPECT_EQ(nodeName(node(0x1a2b, "", "HK")), "HK");
    EXPECT_EQ(nodeName(node(0x1a2b, "", "")), "!00001a2b");
    // Unlike the table's displayName, the broadcast number gets no special name here and falls
    // back to its hex form.
    EXPECT_EQ(nodeName(node(0xFFFFFFFF, "", "")), "!ffffffff");
    // A whitespace-only long name is kept, not replaced by the short name.
    EXPECT_EQ(nodeName(node(1, "  ", "HK")), "  ");
}

TEST(NodeRowTexts, BatteryShowsTheLevelUpTo100AndPowerAbove) {
    // No level gives no text. Levels 0 to 100 show a percentage; anything above 100, up to the
    // uint32 maximum, shows "Powered".
    EXPECT_EQ(nodeRowBatteryText(std::nullopt), std::nullopt);
    EXPECT_EQ(nodeRowBatteryText(0u), "· 0%");
    EXPECT_EQ(nodeRowBatteryText(87u), "· 87%");
    EXPECT_EQ(nodeRowBatteryText(100u), "· 100%");
    EXPECT_EQ(nodeRowBatteryText(101u), "· Powered");
    EXPECT_EQ(nodeRowBatteryText(std::numeric_limits<std::uint32_t>::max()), "· Powered");
}

TEST(NodeRowTexts, IconFollowsTheGuardedBicycleThenTheBase) {
    // The node must be the guarded one and the profile must be bicycle.
    EXPECT_TRUE(isGuardedBicycle(7, 7u, GuardProfile::bicycle));
    EXPECT_FALSE(isGuardedBicycle(7, 7u, GuardProfile::general));
    EXPECT_FALSE(isGuardedBicycle(7, 8u, GuardProfile::bicycle));
    EXPECT_FALSE(isGuardedBicycle(7, std::nullopt, GuardProfile::bicycle));
    // The arguments are the guarded-bicycle flag, then the base flag. The bicycle icon takes
    // precedence even when the node is also the base.
    EXPECT_EQ(nodeRowIcon(true, true), (ColouredSymbol{"bicycle", "orange"}));
    EXPECT_EQ(nodeRowIcon(false, true), (ColouredSymbol{"cable.connector", "blue"}));
    EXPECT_EQ(nodeRowIcon(false, false), (ColouredSymbol{"sensor.tag.radiowaves.forward.fill", "blue"}));
}

TEST(NodeRowTexts, BadgeShowsDirectHearingWithinTheHourElseThePosition) {
    const SymbolBadge direct{"dot.radiowaves.left.and.right", "green", "Directly heard by the base"};
    const SymbolBadge position{"location.fill", "secondary", ""};
    struct Case {
        std::string name;
        MeshNode node;
        bool isBase;
        std::optional<SymbolBadge> badge;
    };
    // The green badge needs a node that is not the base, with hops 0, heard no more than 3600 s
    // ago. Otherwise a node with a position gets the location badge, and one without gets no
    // badge. The base row never shows the green badge, even when directly heard.
    const std::vector<Case> cases = {
        {"heard directly a minute ago", heard(5, 60s, 0u), false, direct},
        {"exactly 3600 s ago still counts", heard(5, 3600s, 0u), false, direct},
        {"3601 s ago, with a position", heard(5, 3601s, 0u, true), false, position},
        {"3601 s ago, without a position", heard(5, 3601s, 0u), false, std::nullopt},
        {"through the mesh, with a position", heard(5, 60s, 2u, true), false, position},
        {"the base row never shows direct hearing", heard(5, 60s, 0u, true), true, position},
        {"the base row without a position", heard(5, 60s, 0u), true, std::nullopt},
        {"never heard", node(5), false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(nodeRowBadge(c.node, c.isBase, now), c.badge) << c.name;
}

// A node's row and a device's row are drawn by the same kinds of symbol.
TEST(NodeRowTexts, SymbolsAreTheDeviceRowsSymbols) {
    using NodeBadge = decltype(nodeRowBadge(node(5), false, now))::value_type;
    using DeviceBadge = decltype(localNetworkRowBadge(false, false))::value_type;
    // Both kinds of row share one badge type, and their icons share one symbol type.
    EXPECT_TRUE((std::is_same_v<NodeBadge, DeviceBadge>));
    EXPECT_TRUE((std::is_same_v<decltype(nodeRowIcon(false, false)), decltype(localNetworkPresenceSymbol(true))>));
}

// --- Inspector ---------------------------------------------------------------

TEST(NodeInspectorTexts, HeaderUsesTheLongNameAndTheShortNameWithTheNumber) {
    namespace T = NodeInspectorTexts;
    // With an empty long name the title becomes "Meshtastic node", not the short name. The
    // subtitle joins the short name and the hex number with " · ", and drops the short name when
    // it is empty.
    EXPECT_EQ(T::title(node(0xabcd0001, "Bicycle", "BK")), "Bicycle");
    EXPECT_EQ(T::title(node(0xabcd0001, "", "BK")), "Meshtastic node");
    EXPECT_EQ(T::subtitle(node(0xabcd0001, "Bicycle", "BK")), "BK · !abcd0001");
    EXPECT_EQ(T::subtitle(node(0xabcd0001, "Bicycle", "")), "!abcd0001");
    // The first argument marks the node as guarded; an unguarded node gets the tag icon whatever
    // the profile.
    EXPECT_EQ(T::icon(true, GuardProfile::bicycle), (ColouredSymbol{"bicycle", "orange"}));
    EXPECT_EQ(T::icon(true, GuardProfile::general), (ColouredSymbol{"shield.checkered", "orange"}));
    EXPECT_EQ(T::icon(false, GuardProfile::bicycle), (ColouredSymbol{"sensor.tag.radiowaves.forward.fill", "blue"}));
}

TEST(NodeInspectorTexts, StatusRowsSayNotReportedForWhatIsMissing) {
    namespace T = NodeInspectorTexts;
    // Power above 100 reads "External power". Signal has one fraction digit, for example 6.25 →
    // "6.2" and −12.0 → "-12.0". An empty hardware name reads "Unknown".
    EXPECT_EQ(T::power(std::nullopt), "Not reported");
    EXPECT_EQ(T::power(0u), "0%");
    EXPECT_EQ(T::power(100u), "100%");
    EXPECT_EQ(T::power(101u), "External power");
    EXPECT_EQ(T::signal(std::nullopt), "Not reported");
    EXPECT_EQ(T::signal(6.25f), "6.2 dB");
    EXPECT_EQ(T::signal(-7.5f), "-7.5 dB");
    EXPECT_EQ(T::signal(-12.0f), "-12.0 dB");
    EXPECT_EQ(T::hops(std::nullopt), "Not reported");
    EXPECT_EQ(T::hops(0u), "0");
    EXPECT_EQ(T::hardware(node(1)), "HELTEC_V3");
    EXPECT_EQ(T::hardware(MeshNode(1, "A", "B", "")), "Unknown");
}

TEST(NodeInspectorTexts, ConnectionNamesTheBaseThenHowTheNodeWasHeard) {
    struct Case {
        std::string name;
        MeshNode node;
        std::optional<std::uint32_t> localNode;
        std::string text;
    };
    // The local node reads "USB base" whatever its hop count. Other nodes follow their
    // reachability within the hour: stale reads "Not heard recently", hops 0 reads "Directly
    // heard", and an unknown count reads "Mesh". A known count reads "Mesh · N hops", with no
    // singular form, so one hop is "1 hops".
    const std::vector<Case> cases = {
        {"the base radio, even with hop count 0", heard(1, 60s, 0u), 1u, "USB base"},
        {"heard directly", heard(5, 60s, 0u), 1u, "Directly heard"},
        {"not heard within the hour", heard(5, 3601s, 0u), 1u, "Not heard recently"},
        {"never heard", node(5), std::nullopt, "Not heard recently"},
        {"mesh without a hop count", heard(5, 60s, std::nullopt), 1u, "Mesh"},
        {"one hop is still hops", heard(5, 60s, 1u), 1u, "Mesh · 1 hops"},
        {"three hops", heard(5, 60s, 3u), std::nullopt, "Mesh · 3 hops"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NodeInspectorTexts::connection(c.node, c.localNode, now), c.text) << c.name;
    }
}

TEST(NodeInspectorTexts, CoordinatesHaveFiveFractionDigitsInTheLocalesForm) {
    // Coordinates are rounded to five fraction digits, for example 52.5200066 → 52.52001. The
    // decimal separator comes from the named locale: de_DE writes a comma.
    EXPECT_EQ(NodeInspectorTexts::coordinate(52.5200066, "en_US"), "52.52001");
    EXPECT_EQ(NodeInspectorTexts::coordinate(13.4, "de_DE"), "13,40000");
    EXPECT_EQ(NodeInspectorTexts::coordinate(-0.1275, "en_GB"), "-0.12750");
    // The test program's locale, en_US.
    EXPECT_EQ(NodeInspectorTexts::coordinate(-122.0), "-122.00000");
}

TEST(NodeInspectorTexts, MovementNeedsTwoRecentPositions) {
    struct Case {
        std::size_t recent;
        bool shown;
        MovementControl control;
    };
    const std::string_view ask = "At least two positions from the last 24 hours are needed.";
    const std::string_view show = "Show movement recorded during the last 24 hours.";
    // The button is enabled from two recent positions up, and its title switches between Show and
    // Hide with the shown flag. The help text asks for more positions whenever the button is
    // disabled. The count label has no singular form.
    const std::vector<Case> cases = {
        {0, false, {"0 points", "Show Movement", false, ask}},
        {1, false, {"1 points", "Show Movement", false, ask}},
        {2, false, {"2 points", "Show Movement", true, show}},
        {40, true, {"40 points", "Hide Movement", true, show}},
    };
    for (const auto& c : cases) EXPECT_EQ(movementControl(c.recent, c.shown), c.control) << c.recent;
}

// --- Guarding ----------------------------------------------------------------

TEST(GuardPanelRules, ADistanceEqualToTheRadiusIsInside) {
    // The first argument is the distance and the second the radius. Inside means the distance is
    // at most the radius, so even 0.0000001 m beyond it is outside.
    EXPECT_TRUE(GuardPanel::isInside(75, 75));
    EXPECT_TRUE(GuardPanel::isInside(74.9, 75));
    EXPECT_FALSE(GuardPanel::isInside(75.0000001, 75));
    EXPECT_EQ(GuardPanel::positionCheck(true),
              (GuardPanel::PositionCheck{"Inside marked area", {"checkmark.shield.fill", "green"}}));
    EXPECT_EQ(GuardPanel::positionCheck(false),
              (GuardPanel::PositionCheck{"Outside marked area", {"exclamationmark.triangle.fill", "orange"}}));
}

TEST(GuardPanelRules, DistancesAndRadiiDropTheirFraction) {
    // The fraction is dropped, not rounded: 137.8 → "137 m" and 0.4 → "0 m". NaN also shows as "0
    // m".
    EXPECT_EQ(GuardPanel::metresText(137.8), "137 m");
    EXPECT_EQ(GuardPanel::metresText(74.9), "74 m");
    EXPECT_EQ(GuardPanel::metresText(0.4), "0 m");
    EXPECT_EQ(GuardPanel::metresText(500), "500 m");
    EXPECT_EQ(GuardPanel::metresText(std::numeric_limits<double>::quiet_NaN()), "0 m");
    EXPECT_EQ(GuardPanel::markButtonTitle(false), "Mark Current Position");
    EXPECT_EQ(GuardPanel::markButtonTitle(true), "Update Marked Position");
}

// --- Messages ----------------------------------------------------------------

TEST(MessagesViewRules, RecipientsAreTheNodesButTheBaseRadiosOwn) {
    const std::vector<MeshNode> nodes = {node(2, "Bike"), node(1, "Base"), node(3, "Hiker")};
    // The local node is removed and the rest keep their input order. With no local node the whole
    // list is returned, and an empty list stays empty.
    EXPECT_EQ(MessagesView::recipientChoices(nodes, 1u), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(MessagesView::recipientChoices(nodes, std::nullopt), (std::vector<std::uint32_t>{2, 1, 3}));
    EXPECT_EQ(MessagesView::recipientChoices({}, 1u), std::vector<std::uint32_t>{});
}

TEST(MessagesViewRules, BubbleHeadersNameTheSenderOfReceivedMessagesAndTheChannelOfBroadcasts) {
    // Only the recipient and the outgoing flag vary between messages.
    const auto message = [](std::uint32_t recipient, bool outgoing) {
        return MeshMessage(jsonwire::Uuid(), 1, 5, recipient, 0, "Hi", now, outgoing);
    };
    using H = MessagesView::BubbleHeader;
    // Across these cases the first field is set only for received messages. The second is set only
    // for broadcasts, and only when the second argument is true.
    EXPECT_EQ(MessagesView::bubbleHeader(message(broadcastNodeNumber, false), true), (H{true, true}));
    EXPECT_EQ(MessagesView::bubbleHeader(message(broadcastNodeNumber, false), false), (H{true, false}));
    EXPECT_EQ(MessagesView::bubbleHeader(message(7, false), true), (H{true, false}));
    EXPECT_EQ(MessagesView::bubbleHeader(message(broadcastNodeNumber, true), true), (H{false, true}));
    EXPECT_EQ(MessagesView::bubbleHeader(message(7, true), true), (H{false, false}));
}

}  // namespace
