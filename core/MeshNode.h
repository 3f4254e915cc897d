#pragma once

#include "core/MeshNodeReachability.h"
#include "core/MeshPosition.h"

#include "jsonwire/JsonWire.h"

#include <cstdint>
#include <optional>
#include <string>

namespace valdrun::core {

// One mesh node as the application knows it, with the values exactly as the
// bridge reports them. The number is the node's identity and never changes.
class MeshNode {
public:
    MeshNode(std::uint32_t number, std::string longName, std::string shortName, std::string hardware,
             std::optional<std::uint32_t> batteryLevel = std::nullopt, std::optional<float> voltage = std::nullopt,
             std::optional<float> signalToNoise = std::nullopt, std::optional<std::uint32_t> hopsAway = std::nullopt,
             std::optional<jsonwire::Instant> lastSeen = std::nullopt,
             std::optional<MeshPosition> position = std::nullopt);

    std::uint32_t number() const { return number_; }
    // Lists, pickers and map markers identify a node by its number.
    std::uint32_t id() const { return number_; }

    const std::string& longName() const { return longName_; }
    const std::string& shortName() const { return shortName_; }
    const std::string& hardware() const { return hardware_; }
    std::optional<std::uint32_t> batteryLevel() const { return batteryLevel_; }
    std::optional<float> voltage() const { return voltage_; }
    std::optional<float> signalToNoise() const { return signalToNoise_; }
    // 0 means heard directly.
    std::optional<std::uint32_t> hopsAway() const { return hopsAway_; }
    std::optional<jsonwire::Instant> lastSeen() const { return lastSeen_; }
    const std::optional<MeshPosition>& position() const { return position_; }

    void setLongName(std::string value) { longName_ = std::move(value); }
    void setShortName(std::string value) { shortName_ = std::move(value); }
    void setHardware(std::string value) { hardware_ = std::move(value); }
    void setBatteryLevel(std::optional<std::uint32_t> value) { batteryLevel_ = value; }
    void setVoltage(std::optional<float> value) { voltage_ = value; }
    void setSignalToNoise(std::optional<float> value) { signalToNoise_ = value; }
    void setHopsAway(std::optional<std::uint32_t> value) { hopsAway_ = value; }
    void setLastSeen(std::optional<jsonwire::Instant> value) { lastSeen_ = value; }
    void setPosition(std::optional<MeshPosition> value) { position_ = std::move(value); }

    // Stale without a last-seen time or when last heard more than
    // `nearbyWindowSeconds` before `now`; a last-seen time in the future counts
    // as heard.
    MeshNodeReachability reachability(jsonwire::Instant now, double nearbyWindowSeconds) const;

    // The node record's JSON object; absent optional fields are left out.
    jsonwire::Json toJson() const;
    // Throws jsonwire::DecodeError when a required key is missing or null, or a
    // value (the nested position included) has the wrong type or range.
    static MeshNode fromJson(const jsonwire::Json& object);

    // Floats compare numerically, so a NaN voltage makes two nodes unequal.
    friend bool operator==(const MeshNode&, const MeshNode&) = default;

private:
    std::uint32_t number_;
    std::string longName_;
    std::string shortName_;
    std::string hardware_;
    std::optional<std::uint32_t> batteryLevel_;
    std::optional<float> voltage_;
    std::optional<float> signalToNoise_;
    std::optional<std::uint32_t> hopsAway_;
    std::optional<jsonwire::Instant> lastSeen_;
    std::optional<MeshPosition> position_;
};

// A node number as people see it: "!" and eight lower-case hexadecimal digits
// ("!00001a2b").
std::string nodeNumberText(std::uint32_t number);

// The name a node goes by: its long name, else its short name, else its
// number as nodeNumberText gives it. Only an empty name counts as missing.
// For display: a name that could reorder the text around it is isolated
// (isolatedName).
std::string nodeName(const MeshNode& node);

}  // namespace valdrun::core

template <>
struct jsonwire::Codec<valdrun::core::MeshNode> {
    static valdrun::core::MeshNode decode(const Json& v) { return valdrun::core::MeshNode::fromJson(v); }
    static Json encode(const valdrun::core::MeshNode& v) { return v.toJson(); }
};
