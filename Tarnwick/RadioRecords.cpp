/*
 * nodeValue starts from blankNode and fills only the fields the NodeInfo marks present. It sends
 * floats through finiteOrAbsent and the position through positionValue with timestampOnly.
 * positionValue gives each report a fresh random id, scales the integer coordinates, and stamps it
 * with the first nonzero time its clock allows, else the caller's now.
 */
#include "Tarnwick/RadioRecords.h"

#include "Tarnwick/HardwareModelNames.h"

#include <chrono>
#include <cmath>

namespace tarnwick {

NodeValue blankNode(std::uint32_t number) {
    NodeValue node;
    node.number = number;
    return node;
}

NodeValue nodeValue(const meshtastic::NodeInfo& info, jsonwire::Instant now) {
    NodeValue node = blankNode(info.num());
    // Without a user section the names stay empty and hardware stays unset, as blankNode left
    // them.
    if (info.has_user()) {
        node.longName = info.user().long_name();
        node.shortName = info.user().short_name();
        node.hardware = hardwareModelName(info.user().hw_model());
    }
    if (info.has_device_metrics()) {
        const auto& metrics = info.device_metrics();
        if (metrics.has_battery_level()) node.batteryLevel = metrics.battery_level();
        if (metrics.has_voltage()) node.voltage = finiteOrAbsent(metrics.voltage());
    }
    // The SNR has no presence check: 0 is reported as 0, and only a non-finite value becomes
    // absent.
    node.signalToNoise = finiteOrAbsent(info.snr());
    if (info.has_hops_away()) node.hopsAway = info.hops_away();
    // A last_heard of 0 counts as never heard and leaves lastSeen unset.
    if (info.last_heard() != 0) node.lastSeen = instantFromUnixSeconds(info.last_heard());
    if (info.has_position()) {
        node.position = positionValue(info.position(), info.num(), PositionClock::timestampOnly, now);
    }
    return node;
}

std::optional<PositionValue> positionValue(const meshtastic::Position& position, std::uint32_t nodeNumber,
                                           PositionClock clock, jsonwire::Instant now) {
    if (!position.has_latitude_i() || !position.has_longitude_i()) return std::nullopt;
    PositionValue value;
    value.id = jsonwire::Uuid::random();
    value.nodeNumber = nodeNumber;
    // Multiplied, not divided by 1e7: the application compares coordinates exactly.
    value.latitude = static_cast<double>(position.latitude_i()) * 1e-7;
    value.longitude = static_cast<double>(position.longitude_i()) * 1e-7;
    if (position.has_altitude()) value.altitude = position.altitude();
    // A zero timestamp counts as absent; with timestampOnly a nonzero time is ignored and now is
    // used.
    if (position.timestamp() != 0) {
        value.timestamp = instantFromUnixSeconds(position.timestamp());
    } else if (clock == PositionClock::timestampOrTime && position.time() != 0) {
        value.timestamp = instantFromUnixSeconds(position.time());
    } else {
        value.timestamp = now;
    }
    return value;
}

std::optional<float> finiteOrAbsent(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

jsonwire::Instant instantFromUnixSeconds(std::uint32_t seconds) {
    // The unsigned 32-bit count widens into chrono seconds, so every value the radio can send fits
    // without wrapping.
    return jsonwire::Instant{std::chrono::seconds{seconds}};
}

}  // namespace tarnwick
