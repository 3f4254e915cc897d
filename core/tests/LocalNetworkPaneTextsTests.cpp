/*
 * Checks the pure helpers that turn local-network devices into pane text and symbols: sidebar
 * grouping and section titles, the one badge per row, the presence symbol and subtitle, and the
 * domain, interface and availability facts. Devices come from device(), which derives each id from
 * the name and domain. A sidebar row pairs a section with the device's index in the input list.
 */
#include "core/LocalNetworkPaneTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace valdrun::core;

namespace {

// The id is computed from name, the domain and "en_US" before name is moved from; reversing the
// two lines would pass an emptied name.
LocalNetworkDevice device(std::string name, bool isOnline, bool isTracked = false, bool lossAlertEnabled = false) {
    LocalNetworkDevice d;
    d.id = LocalNetworkDevice::identifier(name, "local.", "en_US");
    d.name = std::move(name);
    d.domain = "local.";
    d.isOnline = isOnline;
    d.isTracked = isTracked;
    d.lossAlertEnabled = lossAlertEnabled;
    return d;
}

TEST(LocalNetworkPaneTextsTest, SidebarGroupsDevicesBySectionInTheMonitorsOrder) {
    using S = LocalNetworkSection;
    struct Case {
        std::string name;
        std::vector<LocalNetworkDevice> devices;
        std::vector<LocalNetworkSidebarRow> rows;
    };
    // Worked case "all three sections": device 1 (tracked, online) and device 3 (tracked, offline)
    // come first as tracked, device 0 (online) is available now, and device 2 (offline) was seen
    // before. Within a section the input order holds, and a tracked device stays tracked whether
    // online or not.
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"all three sections",
         {device("Apple TV", true), device("Office Mac", true, true), device("Printer", false),
          device("NAS", false, true, true)},
         {{S::tracked, 1}, {S::tracked, 3}, {S::availableNow, 0}, {S::seenBefore, 2}}},
        {"only tracked, online and offline keep their order",
         {device("B", true, true), device("A", false, true)},
         {{S::tracked, 0}, {S::tracked, 1}}},
        {"before any scan every untracked device was seen before",
         {device("A", false), device("B", false)},
         {{S::seenBefore, 0}, {S::seenBefore, 1}}},
    };
    // Rows are compared whole, section and index together, and the titles are fixed English
    // strings.
    for (const auto& c : cases) EXPECT_EQ(localNetworkSidebarRows(c.devices), c.rows) << c.name;
    EXPECT_EQ(localNetworkSectionTitle(S::tracked), "Tracked");
    EXPECT_EQ(localNetworkSectionTitle(S::availableNow), "Available now");
    EXPECT_EQ(localNetworkSectionTitle(S::seenBefore), "Seen before");
}

// With both flags true the bell is shown, with only the second the check, and with neither no
// badge; a row never gets both.
TEST(LocalNetworkPaneTextsTest, RowsShowOneBadgeTheAlertBeforeTheCheck) {
    const SymbolBadge bell{"bell.badge.fill", "orange", "Network departure alert enabled"};
    const SymbolBadge check{"checkmark.circle.fill", "blue", "Tracked"};
    EXPECT_EQ(localNetworkRowBadge(true, true), bell);
    EXPECT_EQ(localNetworkRowBadge(false, true), check);
    EXPECT_EQ(localNetworkRowBadge(false, false), std::nullopt);
}

// Online, the subtitle is the service list, or "Available now" when that list is empty; offline,
// it is "Last seen" plus the relative time and ignores the services. The "x" passed when online is
// never shown.
TEST(LocalNetworkPaneTextsTest, RowsShowTheirNetworkStateAndSubtitle) {
    EXPECT_EQ(localNetworkPresenceSymbol(true), (ColouredSymbol{"network", "green"}));
    EXPECT_EQ(localNetworkPresenceSymbol(false), (ColouredSymbol{"network.slash", "secondary"}));
    EXPECT_EQ(localNetworkRowSubtitle(true, "AirPlay, Computer", "x"), "AirPlay, Computer");
    EXPECT_EQ(localNetworkRowSubtitle(true, "", "x"), "Available now");
    EXPECT_EQ(localNetworkRowSubtitle(false, "AirPlay", "3 hours ago"), "Last seen 3 hours ago");
}

// An empty domain shows as "Local", an empty interface list as "Not reported", and several
// interfaces are joined with ", " in the order given. The availability note ignores the time when
// the device is online.
TEST(LocalNetworkPaneTextsTest, InspectorAndContentFacts) {
    EXPECT_EQ(localNetworkDomainText(""), "Local");
    EXPECT_EQ(localNetworkDomainText("local."), "local.");
    EXPECT_EQ(localNetworkInterfacesText({}), "Not reported");
    EXPECT_EQ(localNetworkInterfacesText({"en0"}), "en0");
    EXPECT_EQ(localNetworkInterfacesText({"en0", "eth1", "wlan0"}), "en0, eth1, wlan0");
    EXPECT_EQ(localNetworkAvailabilityNote(true, "x"),
              "Valdrun can currently see one or more services announced by this device.");
    EXPECT_EQ(localNetworkAvailabilityNote(false, "yesterday"), "Last seen yesterday.");
}

}  // namespace
