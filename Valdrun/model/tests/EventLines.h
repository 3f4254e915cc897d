/*
 * Builds event lines as the bridge writes them, so tests can feed the model events without a
 * radio. Each helper wraps a record's toJson() under its own key, and event() adds the event name
 * and protocol version 1 and encodes the object as one line. meshNode() and settings() make
 * records with fixed values, so tests can compare what the model shows against a known record.
 */
#pragma once

// Bridge event lines, as the bridge writes them, for ModelRig::feed().

#include "core/MeshMessage.h"
#include "core/MeshNode.h"
#include "core/RadioSettings.h"

#include "jsonwire/JsonWire.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace valdrun::testing::lines {

// The fields are taken by value so the name and version can be added to the caller's object; a
// line with version 2 instead is how the tests make a bridge be rejected.
inline QString event(const std::string& name, jsonwire::Json fields = jsonwire::Json::object()) {
    fields["event"] = name;
    fields["protocolVersion"] = 1;
    return QString::fromStdString(*jsonwire::encodeLine(fields));
}

inline QString node(const core::MeshNode& node) { return event("node", {{"node", node.toJson()}}); }
inline QString message(const core::MeshMessage& message) { return event("message", {{"message", message.toJson()}}); }
inline QString localNode(std::uint32_t number) { return event("localNode", {{"localNodeID", number}}); }
inline QString status(const std::string& text) { return event("status", {{"status", text}}); }
// With no name the channelName key is left out entirely rather than written as null.
inline QString channel(std::uint32_t index, std::optional<std::string> name) {
    jsonwire::Json fields = {{"channel", index}};
    if (name) fields["channelName"] = *name;
    return event("channel", fields);
}
inline QString radioSettings(const core::RadioSettings& settings) {
    return event("radioSettings", {{"settings", settings.toJson()}});
}

// A node record with the usual names; heard now, directly, unless told.
inline core::MeshNode meshNode(std::uint32_t number, std::string longName, std::optional<core::MeshPosition> position = {},
                               std::optional<jsonwire::Instant> lastSeen = {}, std::optional<std::uint32_t> hops = 0u) {
    // Only the number, long name, position, last-seen time and hop count vary; every other field
    // is fixed, so two calls with the same arguments give equal records.
    return core::MeshNode(number, std::move(longName), "", "heltecV3", 80u, 4.1f, 6.5f, hops, lastSeen,
                          std::move(position));
}

// Only the hop limit varies, so an applied configuration such as settings(6) differs from the
// default settings(3) in that field alone, which is what the apply test checks in the request it
// logs.
inline core::RadioSettings settings(std::uint32_t hopLimit = 3) {
    return core::RadioSettings(true, core::Region::eu868, core::ModemPreset::longFast, hopLimit, 0, true, 0, false,
                               false, 0);
}

}  // namespace valdrun::testing::lines
