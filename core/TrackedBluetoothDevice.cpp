/*
 * Records sightings of a tracked Bluetooth device and converts the record to and from a JSON
 * object whose keys are the field names. observe updates the last reading in place. toJson writes
 * every field, and fromJson reads the same keys back, filling defaults for the keys it treats as
 * optional.
 */
#include "core/TrackedBluetoothDevice.h"

#include "core/StoredRecordCoding.h"

#include "jsonwire/Utf8.h"

namespace valdrun::core {

using jsonwire::Json;

void TrackedBluetoothDevice::observe(jsonwire::Instant at, std::int64_t rssi, std::optional<double> newLatitude,
                                     std::optional<double> newLongitude) {
    lastSeen = at;
    lastRSSI = rssi;
    // Both coordinates must be present, so a latitude without a longitude keeps the old pair and
    // the stored place never mixes two readings.
    if (newLatitude && newLongitude) {
        latitude = newLatitude;
        longitude = newLongitude;
    }
}

std::string TrackedBluetoothDevice::boundedName(std::string_view name) {
    // The result is a new string owned by the caller, independent of the buffer behind `name`.
    return std::string(jsonwire::utf8Prefix(name, maximumNameBytes));
}

Json TrackedBluetoothDevice::toJson() const {
    Json json = Json::object();
    jsonwire::put(json, "id", id);
    jsonwire::put(json, "name", name);
    jsonwire::put(json, "discoveredName", discoveredName);
    // Both instants are wrapped in ReferenceDateInstant, and fromJson reads them through the same
    // type and takes `.value`, so writer and reader share one encoding.
    jsonwire::put(json, "addedAt", ReferenceDateInstant{addedAt});
    jsonwire::put(json, "lastSeen", ReferenceDateInstant{lastSeen});
    jsonwire::put(json, "lastRSSI", lastRSSI);
    jsonwire::put(json, "latitude", latitude);
    jsonwire::put(json, "longitude", longitude);
    jsonwire::put(json, "lossAlertEnabled", lossAlertEnabled);
    jsonwire::put(json, "lossAlertDelay", lossAlertDelay);
    return json;
}

TrackedBluetoothDevice TrackedBluetoothDevice::fromJson(const Json& json) {
    // Each required read below must succeed before a device is returned.
    jsonwire::requireObject(json);
    TrackedBluetoothDevice device;
    device.id = jsonwire::required<jsonwire::Uuid>(json, "id");
    device.name = jsonwire::required<std::string>(json, "name");
    device.discoveredName = jsonwire::required<std::string>(json, "discoveredName");
    device.addedAt = jsonwire::required<ReferenceDateInstant>(json, "addedAt").value;
    device.lastSeen = jsonwire::required<ReferenceDateInstant>(json, "lastSeen").value;
    device.lastRSSI = jsonwire::required<std::int64_t>(json, "lastRSSI");
    device.latitude = jsonwire::optional<double>(json, "latitude");
    device.longitude = jsonwire::optional<double>(json, "longitude");
    // A missing flag reads as false, the same as the field's default in a new device.
    device.lossAlertEnabled = jsonwire::optional<bool>(json, "lossAlertEnabled").value_or(false);
    // No lower bound here: a stored 5 s stays 5 s.
    device.lossAlertDelay = jsonwire::optional<StoredLossAlertDelay>(json, "lossAlertDelay").value_or(StoredLossAlertDelay{30.0}).value;
    return device;
}

}  // namespace valdrun::core
