#pragma once

#include "jsonwire/JsonWire.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace valdrun::core {

// The stored record of one Bluetooth device that the user tracks.
//
// JSON: an object with the field names as keys; instants as seconds since
// 2001-01-01 (fractions allowed); an absent coordinate leaves its key out.
// Decoding is tolerant of missing optional keys (see fromJson).
struct TrackedBluetoothDevice {
    jsonwire::Uuid id;                // the monitor's identifier of the peripheral
    std::string name;                 // shown to the user; the user may rename it
    std::string discoveredName;       // the name it was discovered under
    jsonwire::Instant addedAt;        // when tracking began
    jsonwire::Instant lastSeen;       // when it was last heard
    std::int64_t lastRSSI = 0;        // strength of the last reading, dBm
    std::optional<double> latitude;   // where the Mac was when it was last heard
    std::optional<double> longitude;  // (absent when the Mac's position was unknown)
    bool lossAlertEnabled = false;
    double lossAlertDelay = 30.0;     // seconds unheard before the loss alert

    // The longest name a Bluetooth device can have, in bytes of UTF-8; the
    // monitor keeps the names it stores within it.
    static constexpr std::size_t maximumNameBytes = 248;

    // `name` cut to maximumNameBytes, between two characters.
    static std::string boundedName(std::string_view name);

    // Records one sighting. The position is replaced only when both
    // coordinates are given, so a sighting without a position (or with half
    // of one) keeps the last known place.
    void observe(jsonwire::Instant at, std::int64_t rssi, std::optional<double> latitude,
                 std::optional<double> longitude);

    jsonwire::Json toJson() const;

    // Requires "id", "name", "discoveredName", "addedAt", "lastSeen" and
    // "lastRSSI". Missing or null: no coordinate, lossAlertEnabled false,
    // lossAlertDelay 30. A delay that is not finite or longer than a year is
    // read as a year. A present key of the wrong type fails. Throws
    // jsonwire::DecodeError.
    static TrackedBluetoothDevice fromJson(const jsonwire::Json& json);

    friend bool operator==(const TrackedBluetoothDevice&, const TrackedBluetoothDevice&) = default;
};

}  // namespace valdrun::core

template <>
struct jsonwire::Codec<valdrun::core::TrackedBluetoothDevice> {
    static valdrun::core::TrackedBluetoothDevice decode(const Json& v) {
        return valdrun::core::TrackedBluetoothDevice::fromJson(v);
    }
    static Json encode(const valdrun::core::TrackedBluetoothDevice& v) { return v.toJson(); }
};
