#pragma once

#include "jsonwire/Uuid.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace valdrun {

using Uuid = jsonwire::Uuid;

// What the Bluetooth Low Energy central can do at the moment.
enum class CentralState {
    unknown,       // not yet determined
    resetting,     // the adapter went away and may come back
    unsupported,   // no Bluetooth adapter
    unauthorized,  // the system refuses this program access to Bluetooth
    poweredOff,
    poweredOn,
};

// One advertisement heard from a peripheral.
struct Advertisement {
    Uuid identifier;                        // stable for the peripheral on this computer
    std::optional<QString> peripheralName;  // the peripheral's own name, if it has one
    std::optional<QString> localName;       // the name carried in the advertisement, if any
    std::vector<Uuid> serviceUuids;         // advertised services, in 128-bit form
    std::int64_t rssi = 0;                  // dBm, as received
};

// The Bluetooth Low Energy central role. Reports arrive on the main thread.
class BluetoothCentral {
public:
    virtual ~BluetoothCentral() = default;

    virtual CentralState state() const = 0;
    // Scans for every advertising peripheral, without a service filter, and
    // reports every advertisement, repeats included. Calling it during a scan
    // starts the scan afresh.
    virtual void scanForPeripherals() = 0;
    virtual void stopScan() = 0;

    // Called after `state()` changed (and once when it is first known).
    std::function<void()> onStateChanged;
    std::function<void(const Advertisement&)> onAdvertisement;
};

}  // namespace valdrun
