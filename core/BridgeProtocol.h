#pragma once

// The application's side of the line protocol spoken with the Tarnwick bridge:
// one JSON request per line to the bridge, one JSON response or event per line
// back. Nested records decode straight into the application's own records.

#include "core/MeshMessage.h"
#include "core/MeshNode.h"
#include "core/RadioSettings.h"
#include "core/RawValueEnum.h"

#include "jsonwire/BridgeVocabulary.h"
#include "jsonwire/JsonWire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace valdrun::core {

// The protocol version the application speaks; every line carries it.
inline constexpr std::int64_t tarnwickProtocolVersion = 1;

namespace MeshtasticConnectionTiming {
// How long the bridge waits for the radio's first answer after `connect`.
inline constexpr double bridgeHandshakeSeconds = 8.0;
// The client's time-out for `connect`: longer than the bridge's own wait, so a
// silent radio is reported by the bridge's error reply first.
inline constexpr double clientResponseSeconds = 15.0;
}  // namespace MeshtasticConnectionTiming

using BridgeCommand = bridgewire::BridgeCommand;
using BridgeEvent = bridgewire::BridgeEvent;

// One request line. The version, identifier and command are fixed at
// construction; a command reads only the optional fields that concern it.
class BridgeRequest {
public:
    // Always speaks tarnwickProtocolVersion.
    BridgeRequest(jsonwire::Uuid requestID, BridgeCommand command, std::optional<std::string> port = std::nullopt,
                  std::optional<std::string> text = std::nullopt,
                  std::optional<std::uint32_t> recipient = std::nullopt,
                  std::optional<std::uint32_t> channel = std::nullopt,
                  std::optional<RadioSettings> settings = std::nullopt);

    std::int64_t protocolVersion() const { return protocolVersion_; }
    const jsonwire::Uuid& requestID() const { return requestID_; }
    BridgeCommand command() const { return command_; }
    const std::optional<std::string>& port() const { return port_; }
    const std::optional<std::string>& text() const { return text_; }
    std::optional<std::uint32_t> recipient() const { return recipient_; }
    std::optional<std::uint32_t> channel() const { return channel_; }
    const std::optional<RadioSettings>& settings() const { return settings_; }

    void setPort(std::optional<std::string> value) { port_ = std::move(value); }
    void setText(std::optional<std::string> value) { text_ = std::move(value); }
    void setRecipient(std::optional<std::uint32_t> value) { recipient_ = value; }
    void setChannel(std::optional<std::uint32_t> value) { channel_ = value; }
    void setSettings(std::optional<RadioSettings> value) { settings_ = std::move(value); }

    jsonwire::Json toJson() const;
    // Keeps whatever version the line carries; checking it is the reader's task.
    static BridgeRequest fromJson(const jsonwire::Json& object);

    friend bool operator==(const BridgeRequest&, const BridgeRequest&) = default;

private:
    std::int64_t protocolVersion_ = tarnwickProtocolVersion;
    jsonwire::Uuid requestID_;
    BridgeCommand command_;
    std::optional<std::string> port_;
    std::optional<std::string> text_;
    std::optional<std::uint32_t> recipient_;
    std::optional<std::uint32_t> channel_;
    std::optional<RadioSettings> settings_;
};

// One line from the bridge: a reply (with the request's identifier) or an
// unsolicited event (without). Only the event kind is fixed at construction.
class BridgeResponse {
public:
    BridgeResponse(std::optional<jsonwire::Uuid> requestID, BridgeEvent event,
                   std::optional<std::string> error = std::nullopt, std::optional<std::string> status = std::nullopt,
                   std::optional<std::string> port = std::nullopt,
                   std::optional<std::uint32_t> localNodeID = std::nullopt,
                   std::optional<MeshNode> node = std::nullopt, std::optional<std::uint32_t> channel = std::nullopt,
                   std::optional<std::string> channelName = std::nullopt,
                   std::optional<MeshMessage> message = std::nullopt,
                   std::optional<RadioSettings> settings = std::nullopt,
                   std::optional<std::uint32_t> packetID = std::nullopt);

    std::int64_t protocolVersion() const { return protocolVersion_; }
    const std::optional<jsonwire::Uuid>& requestID() const { return requestID_; }
    BridgeEvent event() const { return event_; }
    const std::optional<std::string>& error() const { return error_; }
    const std::optional<std::string>& status() const { return status_; }
    const std::optional<std::string>& port() const { return port_; }
    std::optional<std::uint32_t> localNodeID() const { return localNodeID_; }
    const std::optional<MeshNode>& node() const { return node_; }
    std::optional<std::uint32_t> channel() const { return channel_; }
    const std::optional<std::string>& channelName() const { return channelName_; }
    const std::optional<MeshMessage>& message() const { return message_; }
    const std::optional<RadioSettings>& settings() const { return settings_; }
    std::optional<std::uint32_t> packetID() const { return packetID_; }

    void setProtocolVersion(std::int64_t value) { protocolVersion_ = value; }
    void setRequestID(std::optional<jsonwire::Uuid> value) { requestID_ = value; }
    void setError(std::optional<std::string> value) { error_ = std::move(value); }
    void setStatus(std::optional<std::string> value) { status_ = std::move(value); }
    void setPort(std::optional<std::string> value) { port_ = std::move(value); }
    void setLocalNodeID(std::optional<std::uint32_t> value) { localNodeID_ = value; }
    void setNode(std::optional<MeshNode> value) { node_ = std::move(value); }
    void setChannel(std::optional<std::uint32_t> value) { channel_ = value; }
    void setChannelName(std::optional<std::string> value) { channelName_ = std::move(value); }
    void setMessage(std::optional<MeshMessage> value) { message_ = std::move(value); }
    void setSettings(std::optional<RadioSettings> value) { settings_ = std::move(value); }
    void setPacketID(std::optional<std::uint32_t> value) { packetID_ = value; }

    jsonwire::Json toJson() const;
    // Accepts any protocol version; comparing it with tarnwickProtocolVersion is
    // the radio client's task.
    static BridgeResponse fromJson(const jsonwire::Json& object);

    friend bool operator==(const BridgeResponse&, const BridgeResponse&) = default;

private:
    std::int64_t protocolVersion_ = tarnwickProtocolVersion;
    std::optional<jsonwire::Uuid> requestID_;
    BridgeEvent event_;
    std::optional<std::string> error_;
    std::optional<std::string> status_;
    std::optional<std::string> port_;
    std::optional<std::uint32_t> localNodeID_;
    std::optional<MeshNode> node_;
    std::optional<std::uint32_t> channel_;
    std::optional<std::string> channelName_;
    std::optional<MeshMessage> message_;
    std::optional<RadioSettings> settings_;
    std::optional<std::uint32_t> packetID_;
};

// One request as a protocol line (without its line feed). Absent when the
// request cannot be written: a settings frequency that is not a finite number,
// or text that is not UTF-8.
std::optional<std::string> encodeRequestLine(const BridgeRequest& request);

// One line of the bridge's output. Throws jsonwire::DecodeError, with a sentence
// for people, when the line is not JSON or does not decode as a response.
BridgeResponse decodeResponseLine(std::string_view line);

}  // namespace valdrun::core

