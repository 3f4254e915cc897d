#pragma once

// The value records carried inside bridge protocol lines: the base radio's LoRa
// settings, one mesh node, one position report and one text message.
//
// Equality is field by field; floating-point fields compare numerically, so a
// record holding NaN equals nothing (the defaulted operator== does exactly that).
// Each record has a jsonwire::Codec, so it nests with jsonwire::required,
// jsonwire::optional and jsonwire::put.

#include "jsonwire/BridgeVocabulary.h"
#include "jsonwire/JsonWire.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick {

using Region = bridgewire::Region;
using ModemPreset = bridgewire::ModemPreset;

// The base radio's LoRa settings. Every field is required on the wire, in both
// directions.
struct RadioSettings {
    bool usePreset = false;
    Region region = Region::unset;
    ModemPreset modemPreset = ModemPreset::longFast;
    std::uint32_t hopLimit = 0;
    std::uint32_t channelNum = 0;  // 0 lets the radio choose
    bool txEnabled = false;
    std::int32_t txPower = 0;  // dBm; 0 is the regional default
    bool rxBoostedGain = false;
    bool overrideDutyCycle = false;
    float overrideFrequency = 0;  // MHz; 0 for none

    friend bool operator==(const RadioSettings&, const RadioSettings&) = default;
};

struct PositionValue {
    jsonwire::Uuid id;  // new for each report
    std::uint32_t nodeNumber = 0;
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    std::optional<std::int32_t> altitude;  // metres; absent differs from 0
    jsonwire::Instant timestamp;

    friend bool operator==(const PositionValue&, const PositionValue&) = default;
};

struct NodeValue {
    std::uint32_t number = 0;
    // The three texts stay empty until the radio reports the node's user information.
    std::string longName;
    std::string shortName;
    std::string hardware;
    std::optional<std::uint32_t> batteryLevel;  // percent, as the radio reports it
    std::optional<float> voltage;               // volts
    std::optional<float> signalToNoise;         // dB, of the last packet heard
    std::optional<std::uint32_t> hopsAway;
    std::optional<jsonwire::Instant> lastSeen;
    std::optional<PositionValue> position;

    friend bool operator==(const NodeValue&, const NodeValue&) = default;
};

inline constexpr std::uint32_t broadcastNodeNumber = 0xFFFFFFFF;

struct MessageValue {
    jsonwire::Uuid id;
    std::uint32_t packetID = 0;
    std::uint32_t sender = 0;
    std::uint32_t recipient = 0;  // broadcastNodeNumber for everyone
    std::uint32_t channel = 0;
    std::string text;
    jsonwire::Instant timestamp;
    bool isOutgoing = false;  // the bridge reports every message with false

    friend bool operator==(const MessageValue&, const MessageValue&) = default;
};

}  // namespace tarnwick

namespace jsonwire {

template <>
struct Codec<tarnwick::RadioSettings> {
    static tarnwick::RadioSettings decode(const Json& value);
    static Json encode(const tarnwick::RadioSettings& value);
};

template <>
struct Codec<tarnwick::PositionValue> {
    static tarnwick::PositionValue decode(const Json& value);
    static Json encode(const tarnwick::PositionValue& value);
};

template <>
struct Codec<tarnwick::NodeValue> {
    static tarnwick::NodeValue decode(const Json& value);
    static Json encode(const tarnwick::NodeValue& value);
};

template <>
struct Codec<tarnwick::MessageValue> {
    static tarnwick::MessageValue decode(const Json& value);
    static Json encode(const tarnwick::MessageValue& value);
};

}  // namespace jsonwire
