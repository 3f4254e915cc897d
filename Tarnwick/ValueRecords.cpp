/*
 * Implements the JSON codecs that the header declares for the four value records. Each record has
 * one namespace-scope tuple of Field entries, and each entry pairs a wire key with a member
 * pointer. Both decode and encode of a record are one-line forwards that hand the same tuple to
 * jsonwire's decodeFields or encodeFields, so the tuple is the one place where a key is spelled.
 * Renaming a key, or dropping an entry, changes what is read and what is written at once.
 */
#include "Tarnwick/ValueRecords.h"

#include "jsonwire/RecordFields.h"

#include <tuple>

namespace jsonwire {

using namespace tarnwick;

namespace {

// All ten members of RadioSettings are listed, and the header requires every key on the wire in
// both directions; a member added to the struct travels only once it has a Field here.
const std::tuple radioSettingsFields{
    Field{"usePreset", &RadioSettings::usePreset},
    Field{"region", &RadioSettings::region},
    Field{"modemPreset", &RadioSettings::modemPreset},
    Field{"hopLimit", &RadioSettings::hopLimit},
    Field{"channelNum", &RadioSettings::channelNum},
    Field{"txEnabled", &RadioSettings::txEnabled},
    Field{"txPower", &RadioSettings::txPower},
    Field{"rxBoostedGain", &RadioSettings::rxBoostedGain},
    Field{"overrideDutyCycle", &RadioSettings::overrideDutyCycle},
    Field{"overrideFrequency", &RadioSettings::overrideFrequency},
};

// altitude is the only optional member, which is how the header's difference between an absent
// altitude and 0 metres survives the trip.
const std::tuple positionValueFields{
    Field{"id", &PositionValue::id},
    Field{"nodeNumber", &PositionValue::nodeNumber},
    Field{"latitude", &PositionValue::latitude},
    Field{"longitude", &PositionValue::longitude},
    Field{"altitude", &PositionValue::altitude},
    Field{"timestamp", &PositionValue::timestamp},
};

// position holds a whole PositionValue, so a node's JSON carries a nested position record handled
// by the PositionValue codec in this file.
const std::tuple nodeValueFields{
    Field{"number", &NodeValue::number},
    Field{"longName", &NodeValue::longName},
    Field{"shortName", &NodeValue::shortName},
    Field{"hardware", &NodeValue::hardware},
    Field{"batteryLevel", &NodeValue::batteryLevel},
    Field{"voltage", &NodeValue::voltage},
    Field{"signalToNoise", &NodeValue::signalToNoise},
    Field{"hopsAway", &NodeValue::hopsAway},
    Field{"lastSeen", &NodeValue::lastSeen},
    Field{"position", &NodeValue::position},
};

// isOutgoing has a key like every other member even though the header says the bridge reports it
// as false, so an incoming record may still carry true.
const std::tuple messageValueFields{
    Field{"id", &MessageValue::id},
    Field{"packetID", &MessageValue::packetID},
    Field{"sender", &MessageValue::sender},
    Field{"recipient", &MessageValue::recipient},
    Field{"channel", &MessageValue::channel},
    Field{"text", &MessageValue::text},
    Field{"timestamp", &MessageValue::timestamp},
    Field{"isOutgoing", &MessageValue::isOutgoing},
};

}  // namespace

RadioSettings Codec<RadioSettings>::decode(const Json& value) { return decodeFields(value, radioSettingsFields); }

Json Codec<RadioSettings>::encode(const RadioSettings& settings) { return encodeFields(settings, radioSettingsFields); }

PositionValue Codec<PositionValue>::decode(const Json& value) { return decodeFields(value, positionValueFields); }

Json Codec<PositionValue>::encode(const PositionValue& position) { return encodeFields(position, positionValueFields); }

NodeValue Codec<NodeValue>::decode(const Json& value) { return decodeFields(value, nodeValueFields); }

Json Codec<NodeValue>::encode(const NodeValue& node) { return encodeFields(node, nodeValueFields); }

MessageValue Codec<MessageValue>::decode(const Json& value) { return decodeFields(value, messageValueFields); }

Json Codec<MessageValue>::encode(const MessageValue& message) { return encodeFields(message, messageValueFields); }

}  // namespace jsonwire
