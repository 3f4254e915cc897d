/*
 * Stores one mesh text message, turns it to and from its JSON record, and offers two checks for
 * received messages: whether a packet repeats one already held, and a copy whose text fits one
 * radio frame. toJson and fromJson use the same eight keys, so a record written by one is read
 * back equal by the other.
 */
#include "core/MeshMessage.h"

#include "jsonwire/Utf8.h"

#include <algorithm>
#include <utility>

namespace valdrun::core {

MeshMessage::MeshMessage(jsonwire::Uuid id, std::uint32_t packetID, std::uint32_t sender, std::uint32_t recipient,
                         std::uint32_t channel, std::string text, jsonwire::Instant timestamp, bool isOutgoing)
    : id_(std::move(id)),
      packetID_(packetID),
      sender_(sender),
      recipient_(recipient),
      channel_(channel),
      text_(std::move(text)),
      timestamp_(timestamp),
      isOutgoing_(isOutgoing) {}

jsonwire::Json MeshMessage::toJson() const {
    jsonwire::Json object = jsonwire::Json::object();
    jsonwire::put(object, "id", id_);
    jsonwire::put(object, "packetID", packetID_);
    jsonwire::put(object, "sender", sender_);
    jsonwire::put(object, "recipient", recipient_);
    jsonwire::put(object, "channel", channel_);
    jsonwire::put(object, "text", text_);
    jsonwire::put(object, "timestamp", timestamp_);
    jsonwire::put(object, "isOutgoing", isOutgoing_);
    return object;
}

// The arguments are evaluated in an unspecified order, so when several keys are missing, which one
// the DecodeError names is not fixed.
MeshMessage MeshMessage::fromJson(const jsonwire::Json& object) {
    jsonwire::requireObject(object);
    return MeshMessage(jsonwire::required<jsonwire::Uuid>(object, "id"),
                       jsonwire::required<std::uint32_t>(object, "packetID"),
                       jsonwire::required<std::uint32_t>(object, "sender"),
                       jsonwire::required<std::uint32_t>(object, "recipient"),
                       jsonwire::required<std::uint32_t>(object, "channel"),
                       jsonwire::required<std::string>(object, "text"),
                       jsonwire::required<jsonwire::Instant>(object, "timestamp"),
                       jsonwire::required<bool>(object, "isOutgoing"));
}

bool isRepeatedPacket(const MeshMessage& message, std::span<const MeshMessage> messages) {
    // A linear scan; the zero check runs first, so a message with an unknown identifier is never
    // compared with anything. Identifier and sender must both match, so the same packet number
    // from two different nodes is not a repeat.
    return message.packetID() != 0 && std::any_of(messages.begin(), messages.end(), [&](const MeshMessage& m) {
               return m.packetID() == message.packetID() && m.sender() == message.sender();
           });
}

MeshMessage withinAFrame(const MeshMessage& message) {
    // A short enough text gives back an unchanged copy; a longer one, say 70,000 bytes, is rebuilt
    // with every other field kept and only the text cut by utf8Prefix.
    if (message.text().size() <= maximumReceivedTextBytes) return message;
    return MeshMessage(message.id(), message.packetID(), message.sender(), message.recipient(), message.channel(),
                       std::string(jsonwire::utf8Prefix(message.text(), maximumReceivedTextBytes)),
                       message.timestamp(), message.isOutgoing());
}

}  // namespace valdrun::core
