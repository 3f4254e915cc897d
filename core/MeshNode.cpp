/*
 * Holds what is known of one mesh node, judges from its last-seen time and hop count how it is
 * reached, and reads and writes its JSON record; two free functions give the texts by which a node
 * is named. The number and the three names are required, every other field may be absent, and
 * toJson and fromJson treat the same fields as optional.
 */
#include "core/MeshNode.h"

#include "core/NameIsolation.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace valdrun::core {

MeshNode::MeshNode(std::uint32_t number, std::string longName, std::string shortName, std::string hardware,
                   std::optional<std::uint32_t> batteryLevel, std::optional<float> voltage,
                   std::optional<float> signalToNoise, std::optional<std::uint32_t> hopsAway,
                   std::optional<jsonwire::Instant> lastSeen, std::optional<MeshPosition> position)
    : number_(number),
      longName_(std::move(longName)),
      shortName_(std::move(shortName)),
      hardware_(std::move(hardware)),
      batteryLevel_(batteryLevel),
      voltage_(voltage),
      signalToNoise_(signalToNoise),
      hopsAway_(hopsAway),
      lastSeen_(lastSeen),
      position_(std::move(position)) {}

MeshNodeReachability MeshNode::reachability(jsonwire::Instant now, double nearbyWindowSeconds) const {
    if (!lastSeen_) return MeshNodeReachability::stale();
    // Each instant is turned into seconds first: subtracting the two 64-bit
    // nanosecond counts would overflow for instants centuries apart.
    const double age = jsonwire::secondsSince1970(now) - jsonwire::secondsSince1970(*lastSeen_);
    // Strictly greater: a node heard exactly nearbyWindowSeconds ago still counts as heard, and a
    // last-seen time in the future gives a negative age and counts as heard. With a window of
    // 3600, a node last seen 1800 s before now passes.
    if (age > nearbyWindowSeconds) return MeshNodeReachability::stale();
    // The optional equals 0 only when present and zero, so an absent hop count falls through to
    // mesh with no hops; 0 hops gives directlyHeard, 2 hops gives mesh(2).
    if (hopsAway_ == 0u) return MeshNodeReachability::directlyHeard();
    return MeshNodeReachability::mesh(hopsAway_);
}

jsonwire::Json MeshNode::toJson() const {
    jsonwire::Json object = jsonwire::Json::object();
    jsonwire::put(object, "number", number_);
    jsonwire::put(object, "longName", longName_);
    jsonwire::put(object, "shortName", shortName_);
    jsonwire::put(object, "hardware", hardware_);
    jsonwire::put(object, "batteryLevel", batteryLevel_);
    jsonwire::put(object, "voltage", voltage_);
    jsonwire::put(object, "signalToNoise", signalToNoise_);
    jsonwire::put(object, "hopsAway", hopsAway_);
    jsonwire::put(object, "lastSeen", lastSeen_);
    jsonwire::put(object, "position", position_);
    return object;
}

MeshNode MeshNode::fromJson(const jsonwire::Json& object) {
    jsonwire::requireObject(object);
    return MeshNode(jsonwire::required<std::uint32_t>(object, "number"),
                    jsonwire::required<std::string>(object, "longName"),
                    jsonwire::required<std::string>(object, "shortName"),
                    jsonwire::required<std::string>(object, "hardware"),
                    jsonwire::optional<std::uint32_t>(object, "batteryLevel"),
                    jsonwire::optional<float>(object, "voltage"),
                    jsonwire::optional<float>(object, "signalToNoise"),
                    jsonwire::optional<std::uint32_t>(object, "hopsAway"),
                    jsonwire::optional<jsonwire::Instant>(object, "lastSeen"),
                    jsonwire::optional<MeshPosition>(object, "position"));
}

std::string nodeNumberText(std::uint32_t number) {
    char text[16];
    // %08x pads to eight digits and a 32-bit number never needs more, so the text is at most ten
    // bytes with its terminator; 6699 gives "!00001a2b".
    std::snprintf(text, sizeof text, "!%08x", static_cast<unsigned>(number));
    return text;
}

std::string nodeName(const MeshNode& node) {
    if (!node.longName().empty()) return isolatedName(node.longName());
    if (!node.shortName().empty()) return isolatedName(node.shortName());
    // The number text is plain ASCII and goes out without isolation.
    return nodeNumberText(node.number());
}

}  // namespace valdrun::core
