#pragma once

#include "core/LocalNetworkDevice.h"
#include "core/LocalNetworkDeviceKind.h"
#include "core/PaneSymbols.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace valdrun::core {

// The texts and symbols of the Local Network panes: the sidebar's sections
// and rows, the content pane and the inspector. Colours are the theme's
// colour names ("green", "secondary", …).

// The sidebar's sections, in the order they are shown.
enum class LocalNetworkSection { tracked, availableNow, seenBefore };
std::string_view localNetworkSectionTitle(LocalNetworkSection section);

// Tracked devices are "Tracked" whether on the network or not; the others are
// "Available now" or "Seen before".
LocalNetworkSection localNetworkSection(const LocalNetworkDevice& device);

struct LocalNetworkSidebarRow {
    LocalNetworkSection section;
    std::size_t index;  // into the monitor's devices

    friend bool operator==(const LocalNetworkSidebarRow&, const LocalNetworkSidebarRow&) = default;
};

// The devices grouped by section, keeping the monitor's order within each.
std::vector<LocalNetworkSidebarRow> localNetworkSidebarRows(const std::vector<LocalNetworkDevice>& devices);

// The symbol that stands for a kind of device.
std::string_view localNetworkKindSymbol(LocalNetworkDeviceKind kind);

// A row's network state: "network" in green while online, "network.slash"
// dimmed otherwise.
ColouredSymbol localNetworkPresenceSymbol(bool isOnline);

// A row's second line: the service summary while online ("Available now"
// when it is empty), else "Last seen " and the relative time given.
std::string localNetworkRowSubtitle(bool isOnline, std::string_view serviceSummary, std::string_view lastSeenRelative);

// At most one badge: the departure alert's bell, else the tracked check.
std::optional<SymbolBadge> localNetworkRowBadge(bool lossAlertEnabled, bool isTracked);

// The inspector's facts.
std::string_view localNetworkDomainText(std::string_view domain);                         // "Local" when empty
std::string localNetworkInterfacesText(const std::vector<std::string>& interfaceNames);  // "Not reported" when none

// The content pane's closing note: while online that services are seen,
// otherwise "Last seen " with the relative time and a full stop.
std::string localNetworkAvailabilityNote(bool isOnline, std::string_view lastSeenRelative);

}  // namespace valdrun::core
