#pragma once

#include "jsonwire/JsonWire.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace valdrun::core {

// The node number that addresses every node of the mesh.
inline constexpr std::uint32_t broadcastNodeNumber = 0xFFFFFFFF;

// One text message of the mesh, received or sent by this application. All
// fields are fixed at construction; `id` identifies the record in lists.
class MeshMessage {
public:
    MeshMessage(jsonwire::Uuid id, std::uint32_t packetID, std::uint32_t sender, std::uint32_t recipient,
                std::uint32_t channel, std::string text, jsonwire::Instant timestamp, bool isOutgoing);

    const jsonwire::Uuid& id() const { return id_; }
    // 0 means the packet identifier is unknown; such messages are never repeats.
    std::uint32_t packetID() const { return packetID_; }
    std::uint32_t sender() const { return sender_; }
    // broadcastNodeNumber for a message to everyone.
    std::uint32_t recipient() const { return recipient_; }
    std::uint32_t channel() const { return channel_; }
    const std::string& text() const { return text_; }
    jsonwire::Instant timestamp() const { return timestamp_; }
    bool isOutgoing() const { return isOutgoing_; }

    // The message record's JSON object; every key is written and required, the
    // timestamp as ISO 8601 text.
    jsonwire::Json toJson() const;
    // Throws jsonwire::DecodeError when a key is missing or null, or a value has
    // the wrong type or range.
    static MeshMessage fromJson(const jsonwire::Json& object);

    friend bool operator==(const MeshMessage&, const MeshMessage&) = default;

private:
    jsonwire::Uuid id_;
    std::uint32_t packetID_;
    std::uint32_t sender_;
    std::uint32_t recipient_;
    std::uint32_t channel_;
    std::string text_;
    jsonwire::Instant timestamp_;
    bool isOutgoing_;
};

// Whether `message` is a packet that `messages` already holds: one with the
// same non-zero packet identifier from the same sender (the mesh delivers a
// packet again when it comes by another route or is resent). Messages whose
// packet identifier is unknown (0) are never repeats.
bool isRepeatedPacket(const MeshMessage& message, std::span<const MeshMessage> messages);

// The most text a received message carries: all that one frame from the
// radio can hold.
inline constexpr std::size_t maximumReceivedTextBytes = 65'535;

// `message` with its text cut to maximumReceivedTextBytes, between two
// characters: what no radio can send is not kept.
MeshMessage withinAFrame(const MeshMessage& message);

}  // namespace valdrun::core

template <>
struct jsonwire::Codec<valdrun::core::MeshMessage> {
    static valdrun::core::MeshMessage decode(const Json& v) { return valdrun::core::MeshMessage::fromJson(v); }
    static Json encode(const valdrun::core::MeshMessage& v) { return v.toJson(); }
};
