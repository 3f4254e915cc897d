/*
 * Maps device state to the fixed strings and symbol names that the Local Network panes show.
 * localNetworkSection decides each device's section, and localNetworkSidebarRows uses it to group
 * device indices section by section. The remaining functions each turn one or two values into a
 * title, subtitle, symbol, badge or note, with fixed fallbacks for empty or absent input.
 */
#include "core/LocalNetworkPaneTexts.h"


namespace valdrun::core {

std::string_view localNetworkSectionTitle(LocalNetworkSection section) {
    switch (section) {
    case LocalNetworkSection::tracked: return "Tracked";
    case LocalNetworkSection::availableNow: return "Available now";
    // seenBefore breaks out so that the trailing return also covers a value outside the
    // enumerators.
    case LocalNetworkSection::seenBefore: break;
    }
    return "Seen before";
}

LocalNetworkSection localNetworkSection(const LocalNetworkDevice& device) {
    // Tracking wins over presence, so a tracked device never appears under "Available now" or
    // "Seen before".
    if (device.isTracked) return LocalNetworkSection::tracked;
    return device.isOnline ? LocalNetworkSection::availableNow : LocalNetworkSection::seenBefore;
}

std::vector<LocalNetworkSidebarRow> localNetworkSidebarRows(const std::vector<LocalNetworkDevice>& devices) {
    std::vector<LocalNetworkSidebarRow> rows;
    rows.reserve(devices.size());
    // One pass over the devices per section, in display order. Rows hold indices, so they are
    // valid only for the same vector. Example: [offline, tracked, online] gives (tracked, 1),
    // (availableNow, 2), (seenBefore, 0).
    for (const auto section :
         {LocalNetworkSection::tracked, LocalNetworkSection::availableNow, LocalNetworkSection::seenBefore}) {
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (localNetworkSection(devices[i]) == section) rows.push_back({section, i});
        }
    }
    return rows;
}

std::string_view localNetworkKindSymbol(LocalNetworkDeviceKind kind) {
    switch (kind) {
    case LocalNetworkDeviceKind::computer: return "desktopcomputer";
    case LocalNetworkDeviceKind::laptop: return "laptopcomputer";
    case LocalNetworkDeviceKind::television: return "appletv.fill";
    case LocalNetworkDeviceKind::speaker: return "hifispeaker.fill";
    case LocalNetworkDeviceKind::printer: return "printer.fill";
    case LocalNetworkDeviceKind::storage: return "externaldrive.connected.to.line.below.fill";
    // generic and any value outside the enumerators share the plain "network" symbol.
    case LocalNetworkDeviceKind::generic: break;
    }
    return "network";
}

ColouredSymbol localNetworkPresenceSymbol(bool isOnline) {
    return isOnline ? ColouredSymbol{"network", "green"} : ColouredSymbol{"network.slash", "secondary"};
}

std::string localNetworkRowSubtitle(bool isOnline, std::string_view serviceSummary, std::string_view lastSeenRelative) {
    // While offline the service summary is ignored.
    if (!isOnline) return "Last seen " + std::string(lastSeenRelative);
    return serviceSummary.empty() ? std::string("Available now") : std::string(serviceSummary);
}

std::optional<SymbolBadge> localNetworkRowBadge(bool lossAlertEnabled, bool isTracked) {
    // The alert is checked first, so a device with both flags shows only the bell.
    if (lossAlertEnabled) return SymbolBadge{"bell.badge.fill", "orange", "Network departure alert enabled"};
    if (isTracked) return SymbolBadge{"checkmark.circle.fill", "blue", "Tracked"};
    return std::nullopt;
}

// A non-empty domain is returned as a view onto the caller's text, so the result must not outlive
// it.
std::string_view localNetworkDomainText(std::string_view domain) { return domain.empty() ? "Local" : domain; }

std::string localNetworkInterfacesText(const std::vector<std::string>& interfaceNames) {
    if (interfaceNames.empty()) return "Not reported";
    std::string text;
    for (const auto& name : interfaceNames) {
        // The separator goes before every name but the first.
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

std::string localNetworkAvailabilityNote(bool isOnline, std::string_view lastSeenRelative) {
    if (isOnline) return "Valdrun can currently see one or more services announced by this device.";
    return "Last seen " + std::string(lastSeenRelative) + ".";
}

}  // namespace valdrun::core
