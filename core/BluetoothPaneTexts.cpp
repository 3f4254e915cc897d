/*
 * Maps Bluetooth state to the panes' texts and symbols: bands get fixed names and theme colours,
 * strengths become whole-dBm text through wholeDbmText, and row symbols, captions and badges
 * follow from a few flags. bluetoothSidebarRows orders the sidebar as tracked records first, then
 * heard devices that are not tracked. bluetoothContent picks the content pane from a
 * BluetoothSelectionFacts. No function here keeps state between calls; each result comes only from
 * its arguments.
 */
#include "core/BluetoothPaneTexts.h"

#include "core/SignalStrength.h"

#include <algorithm>

namespace valdrun::core {

// The weak case breaks out of the switch so that the return after it covers both weak and any
// value outside the enumerators, giving "Weak signal".
std::string_view bluetoothProximityBandName(BluetoothProximityBand band) {
    switch (band) {
    case BluetoothProximityBand::veryClose: return "Very close";
    case BluetoothProximityBand::nearby: return "Nearby";
    case BluetoothProximityBand::fartherAway: return "Farther away";
    case BluetoothProximityBand::weak: break;
    }
    return "Weak signal";
}

// As with the name, weak and any out-of-range value fall through to "red".
std::string_view bluetoothProximityBandColour(BluetoothProximityBand band) {
    switch (band) {
    case BluetoothProximityBand::veryClose: return "green";
    case BluetoothProximityBand::nearby: return "mint";
    case BluetoothProximityBand::fartherAway: return "orange";
    case BluetoothProximityBand::weak: break;
    }
    return "red";
}

// The number and its rounding come from wholeDbmText; this only appends a space and the unit.
std::string bluetoothSignalText(double dBm) { return wholeDbmText(dBm) + " dBm"; }

ColouredSymbol nearbyBluetoothDeviceSymbol(bool isBeingFound) {
    return {"dot.radiowaves.left.and.right", isBeingFound ? "green" : "blue"};
}

// No badge while the finder is not running for the device; otherwise the single scope badge,
// matching the green symbol.
std::vector<SymbolBadge> nearbyBluetoothDeviceBadges(bool isBeingFound) {
    if (!isBeingFound) return {};
    return {{"scope", "green", "Currently finding"}};
}

ColouredSymbol trackedBluetoothDeviceSymbol(bool isHeard) {
    if (isHeard) return {"dot.radiowaves.left.and.right", "green"};
    return {"antenna.radiowaves.left.and.right.slash", "secondary"};
}

// The prefix is chosen by the flag, and the std::string conversion lets the literal join the rest
// with +.
std::string nearbyBluetoothDeviceCaption(bool isMeshtastic, double smoothedRSSI) {
    return std::string(isMeshtastic ? "Meshtastic" : "Bluetooth LE") + " · " + bluetoothSignalText(smoothedRSSI);
}

// The live strength wins whenever present, even if a last-seen text was also passed; the relative
// text is used as given.
std::string trackedBluetoothDevicePresence(std::optional<double> liveSmoothedRSSI, std::string_view lastSeenRelative) {
    if (liveSmoothedRSSI) return "Nearby · " + bluetoothSignalText(*liveSmoothedRSSI);
    return "Last seen " + std::string(lastSeenRelative);
}

// Badges are appended location first, then alert, so both flags false give an empty list and both
// true give two in that order.
std::vector<SymbolBadge> trackedBluetoothDeviceBadges(bool hasLatitude, bool lossAlertEnabled) {
    std::vector<SymbolBadge> badges;
    if (hasLatitude) badges.push_back({"location.fill", "blue", "Last-seen location recorded"});
    if (lossAlertEnabled) badges.push_back({"bell.badge.fill", "orange", "Signal-loss alert enabled"});
    return badges;
}

std::string_view bluetoothSidebarSectionTitle(BluetoothSidebarSection section) {
    return section == BluetoothSidebarSection::tracked ? "Tracked" : "Nearby";
}

// Row indices point into the input vectors, not into the result. Example: tracked [A, B] and heard
// [B, C] give tracked 0, tracked 1, nearby 1; B, heard at index 0, is skipped because it is
// tracked.
std::vector<BluetoothSidebarRow> bluetoothSidebarRows(const std::vector<jsonwire::Uuid>& trackedIDs,
                                                      const std::vector<jsonwire::Uuid>& heardIDs) {
    std::vector<BluetoothSidebarRow> rows;
    // Reserves for the largest case, every heard device untracked.
    rows.reserve(trackedIDs.size() + heardIDs.size());
    for (std::size_t i = 0; i < trackedIDs.size(); ++i) rows.push_back({BluetoothSidebarSection::tracked, i});
    for (std::size_t i = 0; i < heardIDs.size(); ++i) {
        // A linear search per heard device, so the cost grows with tracked times heard; an
        // untracked id listed twice in heardIDs gets two rows.
        const bool tracked = std::find(trackedIDs.begin(), trackedIDs.end(), heardIDs[i]) != trackedIDs.end();
        if (!tracked) rows.push_back({BluetoothSidebarSection::nearby, i});
    }
    return rows;
}

// Checks run in priority order: a heard device being found shows the finder even when it is
// tracked; a tracked one shows its map only with a coordinate; a heard untracked one offers
// find-or-track. isBeingFound without isHeard falls through to the later checks.
BluetoothContent bluetoothContent(const BluetoothSelectionFacts& facts) {
    if (facts.isHeard && facts.isBeingFound) return BluetoothContent::finder;
    if (facts.isTracked) return facts.hasCoordinate ? BluetoothContent::lastSeenMap : BluetoothContent::trackingNotice;
    if (facts.isHeard) return BluetoothContent::findOrTrack;
    return BluetoothContent::placeholder;
}

}  // namespace valdrun::core
