#pragma once

#include "core/BluetoothProximityBand.h"
#include "core/PaneSymbols.h"

#include "jsonwire/Uuid.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace valdrun::core {

// The texts and symbols of the Bluetooth panes: the sidebar's rows, the
// content pane's choice and the inspector's facts. Colours are the theme's
// colour names ("green", "secondary", …).

// "Very close", "Nearby", "Farther away", "Weak signal".
std::string_view bluetoothProximityBandName(BluetoothProximityBand band);
// "green", "mint", "orange", "red".
std::string_view bluetoothProximityBandColour(BluetoothProximityBand band);

// A strength as whole dBm with its unit: "-67 dBm" (halves away from zero).
std::string bluetoothSignalText(double dBm);

// The leading symbol of a heard, untracked device's row: green while the
// finder runs for it, else blue; and its badge then, the finder's scope.
ColouredSymbol nearbyBluetoothDeviceSymbol(bool isBeingFound);
std::vector<SymbolBadge> nearbyBluetoothDeviceBadges(bool isBeingFound);

// The leading symbol of a tracked device's row: green waves while it is
// heard, a dimmed slashed antenna otherwise.
ColouredSymbol trackedBluetoothDeviceSymbol(bool isHeard);

// The second line of a heard, untracked device's row: "Bluetooth LE · -67 dBm"
// or "Meshtastic · -67 dBm".
std::string nearbyBluetoothDeviceCaption(bool isMeshtastic, double smoothedRSSI);

// The second line of a tracked device's row: "Nearby · -67 dBm" while the
// device is heard (its live smoothed strength), else "Last seen " and the
// relative time given ("Last seen 2 hours ago").
std::string trackedBluetoothDevicePresence(std::optional<double> liveSmoothedRSSI, std::string_view lastSeenRelative);

// The small symbols of a tracked device's row, in order: the recorded
// location (when the record has a latitude), then the loss alert.
std::vector<SymbolBadge> trackedBluetoothDeviceBadges(bool hasLatitude, bool lossAlertEnabled);

// The sidebar's list: the tracked records first ("Tracked"), then the heard
// devices that are not tracked ("Nearby"), each in its list's order. A device
// that is tracked and heard is listed once, as tracked.
enum class BluetoothSidebarSection { tracked, nearby };
std::string_view bluetoothSidebarSectionTitle(BluetoothSidebarSection section);

struct BluetoothSidebarRow {
    BluetoothSidebarSection section;
    std::size_t index;  // into the tracked records or the heard devices, by section

    friend bool operator==(const BluetoothSidebarRow&, const BluetoothSidebarRow&) = default;
};

std::vector<BluetoothSidebarRow> bluetoothSidebarRows(const std::vector<jsonwire::Uuid>& trackedIDs,
                                                      const std::vector<jsonwire::Uuid>& heardIDs);

// What the Bluetooth content column shows for the selected device, the first
// that applies.
enum class BluetoothContent {
    finder,          // the selected device is heard and is the one being found
    lastSeenMap,     // a tracked device whose record holds a whole coordinate
    trackingNotice,  // a tracked device without one
    findOrTrack,     // a heard device that is not tracked
    placeholder,     // nothing selected, or the selection names no device
};

struct BluetoothSelectionFacts {
    bool isHeard = false;          // the selection names a device of this scan
    bool isTracked = false;        // the selection names a tracked record
    bool hasCoordinate = false;    // that record holds both latitude and longitude
    bool isBeingFound = false;     // the finder runs for the selected id
};

BluetoothContent bluetoothContent(const BluetoothSelectionFacts& facts);

}  // namespace valdrun::core
