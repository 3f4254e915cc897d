#pragma once

#include "core/TrackedBluetoothDevice.h"

#include <QString>

#include <optional>
#include <vector>

namespace valdrun {

// Where the Bluetooth monitor keeps its tracked devices: TrackedDevicesFile,
// or a test's stand-in for a disk that fails in its own way.
class TrackedDevicesStore {
public:
    virtual ~TrackedDevicesStore() = default;

    // The stored records in their stored order; empty when there are none or
    // the store was unusable.
    virtual std::vector<core::TrackedBluetoothDevice> load() = 0;
    // Absent on success, else the reason for people.
    virtual std::optional<QString> save(const std::vector<core::TrackedBluetoothDevice>& devices) = 0;

    // Why the last load could not read the store, for people: it was left as
    // it is, and saves fail until it reads. Absent when it could be read.
    virtual std::optional<QString> unreadableAtLoad() const = 0;
    // Where the last load moved records beyond the store's bound, for people;
    // saves go on as usual.
    virtual std::optional<QString> keptAsideAtLoad() const = 0;
};

}  // namespace valdrun
