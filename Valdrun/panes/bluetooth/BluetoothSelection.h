#pragma once

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/platform/QtUuid.h"

#include <QString>

#include <optional>

namespace valdrun {

// A device identifier as the views carry it: "0A1B2C3D-0000-…" (no braces).
inline QString bluetoothIDText(const jsonwire::Uuid& id) { return toQUuid(id).toString(QUuid::WithoutBraces); }

// The first entry of `list` whose id equals `id`; none when `id` is none or
// no entry has it.
template <class List>
std::optional<typename List::value_type> firstWithID(const List& list, const std::optional<jsonwire::Uuid>& id) {
    if (!id) return std::nullopt;
    for (const auto& entry : list) {
        if (entry.id == *id) return entry;
    }
    return std::nullopt;
}

// The selected device as heard in the current scan, and as tracked. A tracked
// device that is heard has one identifier in both lists, so both may be set.
inline std::optional<DiscoveredTracker> selectedBluetoothDevice(const BluetoothTrackerManager& monitor,
                                                                const std::optional<jsonwire::Uuid>& selection) {
    return firstWithID(monitor.devices(), selection);
}

inline std::optional<core::TrackedBluetoothDevice> selectedTrackedBluetoothDevice(
    const BluetoothTrackerManager& monitor, const std::optional<jsonwire::Uuid>& selection) {
    return firstWithID(monitor.trackedDevices(), selection);
}

// The finder runs for this device.
inline bool isBeingFound(const BluetoothTrackerManager& monitor, const jsonwire::Uuid& id) {
    return monitor.isFinding() && monitor.trackedID() == id;
}

}  // namespace valdrun
