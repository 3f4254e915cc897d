#pragma once

// The bridge's line protocol: one JSON object per line, requests on standard
// input, replies and unsolicited events on standard output.
//
// Every line is coded with the same rules (jsonwire): keys sorted, compact, "/"
// written as "\/", absent optional fields left out, UUIDs in upper case,
// instants as YYYY-MM-DDTHH:MM:SSZ. Decoding is strict: a wrong type, an
// integer outside its field's width, a malformed UUID or instant, an unknown
// enumeration text or trailing text fails the whole line.

#include "jsonwire/BridgeVocabulary.h"
#include "jsonwire/JsonWire.h"
#include "Tarnwick/ValueRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

inline constexpr std::int64_t bridgeProtocolVersion = 1;

using BridgeCommand = bridgewire::BridgeCommand;
using BridgeEvent = bridgewire::BridgeEvent;

// One request line, application to bridge. A command reads only the optional
// fields that concern it.
struct BridgeRequest {
    std::int64_t protocolVersion = bridgeProtocolVersion;
    jsonwire::Uuid requestID;
    BridgeCommand command = BridgeCommand::disconnect;
    std::optional<std::string> port;               // connect
    std::optional<std::string> text;               // sendText
    std::optional<std::uint32_t> recipient;        // sendText
    std::optional<std::uint32_t> channel;          // sendText
    std::optional<RadioSettings> settings;         // applyRadioSettings

    friend bool operator==(const BridgeRequest&, const BridgeRequest&) = default;
};

// One line from the bridge: a reply (it carries the request's requestID) or an
// unsolicited event (no requestID).
struct BridgeResponse {
    std::int64_t protocolVersion = bridgeProtocolVersion;
    std::optional<jsonwire::Uuid> requestID;
    BridgeEvent event = BridgeEvent::error;
    std::optional<std::string> error;
    std::optional<std::string> status;
    std::optional<std::string> port;
    std::optional<std::uint32_t> localNodeID;
    std::optional<NodeValue> node;
    std::optional<std::uint32_t> channel;
    std::optional<std::string> channelName;
    std::optional<MessageValue> message;
    std::optional<RadioSettings> settings;
    std::optional<std::uint32_t> packetID;

    friend bool operator==(const BridgeResponse&, const BridgeResponse&) = default;
};

// Writes one response as one output line; callable from any thread.
using EmitFunction = std::function<void(const BridgeResponse&)>;

// Encodes any protocol record as one line, without the line feed. Absent when
// the record holds a floating-point value that is not finite: such a line has
// no JSON form and is dropped.
template <class T>
std::optional<std::string> encodeJsonLine(const T& value) {
    return jsonwire::encodeLine(jsonwire::Codec<T>::encode(value));
}

// Decodes one line (without its line feed) as a protocol record. Throws
// jsonwire::DecodeError with a description of the failure.
template <class T>
T decodeJsonLine(std::string_view line) {
    return jsonwire::Codec<T>::decode(jsonwire::parse(line));
}

}  // namespace tarnwick

namespace jsonwire {

template <>
struct Codec<tarnwick::BridgeRequest> {
    static tarnwick::BridgeRequest decode(const Json& value);
    static Json encode(const tarnwick::BridgeRequest& value);
};

template <>
struct Codec<tarnwick::BridgeResponse> {
    static tarnwick::BridgeResponse decode(const Json& value);
    static Json encode(const tarnwick::BridgeResponse& value);
};

}  // namespace jsonwire
