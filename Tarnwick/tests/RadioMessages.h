#pragma once

// Builders of the messages a Meshtastic radio sends, for the tests that play
// a radio: the bridge's own and the application's.

#include "Tarnwick/proto/meshtastic.pb.h"

#include <cstdint>
#include <optional>
#include <string>

namespace radiomessages {

inline constexpr std::uint32_t broadcast = 0xFFFFFFFF;

meshtastic::FromRadio myInfo(std::uint32_t number);
meshtastic::FromRadio nodeReport(const meshtastic::NodeInfo& node);
meshtastic::FromRadio channelReport(std::int32_t index, std::optional<std::string> name);
meshtastic::FromRadio loraReport(const meshtastic::Config::LoRaConfig& lora);
meshtastic::FromRadio configComplete(std::uint32_t configID);

// A decoded packet from `from` to everyone, with packet identifier 0x5150.
meshtastic::MeshPacket packetFrom(std::uint32_t from, meshtastic::PortNum port, const std::string& payload);
meshtastic::FromRadio received(const meshtastic::MeshPacket& packet);
template <class Message>
meshtastic::FromRadio received(std::uint32_t from, meshtastic::PortNum port, const Message& payload) {
    return received(packetFrom(from, port, payload.SerializeAsString()));
}

meshtastic::FromRadio textMessage(std::uint32_t from, const std::string& text, std::uint32_t to = broadcast,
                                  std::uint32_t channel = 0, std::uint32_t packetID = 0x5150);
// A position report of `from`; coordinates in degrees times 1e7, time in
// seconds since 1970.
meshtastic::FromRadio positionReport(std::uint32_t from, std::int32_t latitudeI, std::int32_t longitudeI,
                                     std::uint32_t time, std::optional<std::int32_t> altitude = std::nullopt);

// The base radio's administration answer: a passkey and, when given, its LoRa
// section as the answer to a get-config request.
meshtastic::FromRadio adminAnswer(std::uint32_t from, const std::string& passkey,
                                  std::optional<meshtastic::Config::LoRaConfig> lora);

// A node record as the radio's node database holds it.
meshtastic::NodeInfo node(std::uint32_t number, const std::string& longName, const std::string& shortName,
                          meshtastic::HardwareModel hardware = meshtastic::HELTEC_V3);

}  // namespace radiomessages
