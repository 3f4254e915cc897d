#include "ValueRecords.h"

namespace jsonwire {

using namespace tarnwick;

RadioSettings Codec<RadioSettings>::decode(const Json& value) {
    requireObject(value);
    RadioSettings settings;
    settings.usePreset = required<bool>(value, "usePreset");
    settings.region = required<Region>(value, "region");
    settings.modemPreset = required<ModemPreset>(value, "modemPreset");
    settings.hopLimit = required<std::uint32_t>(value, "hopLimit");
    settings.channelNum = required<std::uint32_t>(value, "channelNum");
    settings.txEnabled = required<bool>(value, "txEnabled");
    settings.txPower = required<std::int32_t>(value, "txPower");
    settings.rxBoostedGain = required<bool>(value, "rxBoostedGain");
    settings.overrideDutyCycle = required<bool>(value, "overrideDutyCycle");
    settings.overrideFrequency = required<float>(value, "overrideFrequency");
    return settings;
}

Json Codec<RadioSettings>::encode(const RadioSettings& settings) {
    Json object = Json::object();
    put(object, "usePreset", settings.usePreset);
    put(object, "region", settings.region);
    put(object, "modemPreset", settings.modemPreset);
    put(object, "hopLimit", settings.hopLimit);
    put(object, "channelNum", settings.channelNum);
    put(object, "txEnabled", settings.txEnabled);
    put(object, "txPower", settings.txPower);
    put(object, "rxBoostedGain", settings.rxBoostedGain);
    put(object, "overrideDutyCycle", settings.overrideDutyCycle);
    put(object, "overrideFrequency", settings.overrideFrequency);
    return object;
}

PositionValue Codec<PositionValue>::decode(const Json& value) {
    requireObject(value);
    PositionValue position;
    position.id = required<Uuid>(value, "id");
    position.nodeNumber = required<std::uint32_t>(value, "nodeNumber");
    position.latitude = required<double>(value, "latitude");
    position.longitude = required<double>(value, "longitude");
    position.altitude = optional<std::int32_t>(value, "altitude");
    position.timestamp = required<Instant>(value, "timestamp");
    return position;
}

Json Codec<PositionValue>::encode(const PositionValue& position) {
    Json object = Json::object();
    put(object, "id", position.id);
    put(object, "nodeNumber", position.nodeNumber);
    put(object, "latitude", position.latitude);
    put(object, "longitude", position.longitude);
    put(object, "altitude", position.altitude);
    put(object, "timestamp", position.timestamp);
    return object;
}

NodeValue Codec<NodeValue>::decode(const Json& value) {
    requireObject(value);
    NodeValue node;
    node.number = required<std::uint32_t>(value, "number");
    node.longName = required<std::string>(value, "longName");
    node.shortName = required<std::string>(value, "shortName");
    node.hardware = required<std::string>(value, "hardware");
    node.batteryLevel = optional<std::uint32_t>(value, "batteryLevel");
    node.voltage = optional<float>(value, "voltage");
    node.signalToNoise = optional<float>(value, "signalToNoise");
    node.hopsAway = optional<std::uint32_t>(value, "hopsAway");
    node.lastSeen = optional<Instant>(value, "lastSeen");
    node.position = optional<PositionValue>(value, "position");
    return node;
}

Json Codec<NodeValue>::encode(const NodeValue& node) {
    Json object = Json::object();
    put(object, "number", node.number);
    put(object, "longName", node.longName);
    put(object, "shortName", node.shortName);
    put(object, "hardware", node.hardware);
    put(object, "batteryLevel", node.batteryLevel);
    put(object, "voltage", node.voltage);
    put(object, "signalToNoise", node.signalToNoise);
    put(object, "hopsAway", node.hopsAway);
    put(object, "lastSeen", node.lastSeen);
    put(object, "position", node.position);
    return object;
}

MessageValue Codec<MessageValue>::decode(const Json& value) {
    requireObject(value);
    MessageValue message;
    message.id = required<Uuid>(value, "id");
    message.packetID = required<std::uint32_t>(value, "packetID");
    message.sender = required<std::uint32_t>(value, "sender");
    message.recipient = required<std::uint32_t>(value, "recipient");
    message.channel = required<std::uint32_t>(value, "channel");
    message.text = required<std::string>(value, "text");
    message.timestamp = required<Instant>(value, "timestamp");
    message.isOutgoing = required<bool>(value, "isOutgoing");
    return message;
}

Json Codec<MessageValue>::encode(const MessageValue& message) {
    Json object = Json::object();
    put(object, "id", message.id);
    put(object, "packetID", message.packetID);
    put(object, "sender", message.sender);
    put(object, "recipient", message.recipient);
    put(object, "channel", message.channel);
    put(object, "text", message.text);
    put(object, "timestamp", message.timestamp);
    put(object, "isOutgoing", message.isOutgoing);
    return object;
}

}  // namespace jsonwire
