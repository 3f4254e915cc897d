#pragma once

#include "core/LocalNetworkDevice.h"
#include "core/StoreBounds.h"

#include "jsonwire/Instant.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace valdrun::core {

// What the local-network list keeps, so that it never outgrows the file that
// holds it:
// - of each device, its service types and interface names up to their caps
//   (LocalNetworkDevice), those seen most recently;
// - of the devices, every one the user tracks (an alert set makes one
//   tracked), then those seen most recently, up to the list's cap and as
//   many as fit the file's bytes (the file leaves out devices in the order
//   leaveOutOrder() gives). The cap never reaches a tracked device (the list
//   never holds more than the cap, and a new device is not tracked); the
//   bytes can, when the devices tracked alone would not fit, and the user
//   is then told (trackedLeftOutAlert()).
//
// Which of a device's types and interfaces came most recently is known for
// what this object has seen recorded; what a record held before counts as
// older than all of that.
class LocalNetworkRetention {
public:
    // LocalNetworkDevice::record, then the device's lists held to their caps.
    void record(LocalNetworkDevice& device, const std::string& serviceType,
                const std::optional<std::string>& interfaceName, jsonwire::Instant at);

    // The devices of `devices` that the list keeps, in their order; those
    // left out are forgotten here too.
    std::vector<LocalNetworkDevice> kept(std::vector<LocalNetworkDevice> devices,
                                         std::size_t maximumCount = StoreBounds::localNetworkDevicesCap);

    // The positions of `devices` in the order in which the list gives them
    // up: the devices the user does not track before those they track, each
    // kind the least recently seen first.
    static std::vector<std::size_t> leaveOutOrder(const std::vector<LocalNetworkDevice>& devices);

    // What the user hears when a save of `devices` left out those at
    // `positionsLeftOut` (the file's bytes would not hold them all): how
    // many of the devices they track were left out, and why; absent when
    // none of them was.
    static std::optional<std::string> trackedLeftOutAlert(const std::vector<LocalNetworkDevice>& devices,
                                                          const std::vector<std::size_t>& positionsLeftOut);

    // Forgets what was seen of the device.
    void forget(const std::string& id);

private:
    // Each name of a device's list, and the number of the result it last
    // came with; numbers only grow.
    using Sightings = std::map<std::string, std::uint64_t>;

    struct DeviceSightings {
        Sightings serviceTypes, interfaceNames;
    };

    std::uint64_t results_ = 0;
    std::map<std::string, DeviceSightings> seen_;  // by device id
};

}  // namespace valdrun::core
