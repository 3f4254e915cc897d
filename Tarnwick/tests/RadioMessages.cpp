/*
 * Builds meshtastic::FromRadio messages as a radio reports them: its own node number, node and
 * channel reports, LoRa settings, the end of a configuration and received packets. Packet builders
 * start from packetFrom, which fills in defaults, and received wraps the packet in a FromRadio.
 * The position and admin builders pass their message to a received overload that takes a sender
 * and a port.
 */
#include "Tarnwick/tests/RadioMessages.h"

namespace radiomessages {

meshtastic::FromRadio myInfo(std::uint32_t number) {
    meshtastic::FromRadio message;
    message.mutable_my_info()->set_my_node_num(number);
    return message;
}

meshtastic::FromRadio nodeReport(const meshtastic::NodeInfo& node) {
    meshtastic::FromRadio message;
    *message.mutable_node_info() = node;
    return message;
}

// The name is set only when given, so a channel without settings differs from one whose settings
// hold an empty name.
meshtastic::FromRadio channelReport(std::int32_t index, std::optional<std::string> name) {
    meshtastic::FromRadio message;
    message.mutable_channel()->set_index(index);
    if (name) message.mutable_channel()->mutable_settings()->set_name(*name);
    return message;
}

meshtastic::FromRadio loraReport(const meshtastic::Config::LoRaConfig& lora) {
    meshtastic::FromRadio message;
    *message.mutable_config()->mutable_lora() = lora;
    return message;
}

meshtastic::FromRadio configComplete(std::uint32_t configID) {
    meshtastic::FromRadio message;
    message.set_config_complete_id(configID);
    return message;
}

// Defaults to a broadcast recipient and the fixed id 0x5150; callers that need other values
// overwrite them.
meshtastic::MeshPacket packetFrom(std::uint32_t from, meshtastic::PortNum port, const std::string& payload) {
    meshtastic::MeshPacket packet;
    packet.set_from(from);
    packet.set_to(broadcast);
    packet.set_id(0x5150);
    packet.mutable_decoded()->set_portnum(port);
    packet.mutable_decoded()->set_payload(payload);
    return packet;
}

meshtastic::FromRadio received(const meshtastic::MeshPacket& packet) {
    meshtastic::FromRadio message;
    *message.mutable_packet() = packet;
    return message;
}

meshtastic::FromRadio textMessage(std::uint32_t from, const std::string& text, std::uint32_t to,
                                  std::uint32_t channel, std::uint32_t packetID) {
    // Starts from packetFrom's defaults, then replaces recipient, channel and id with the given
    // values.
    auto packet = packetFrom(from, meshtastic::TEXT_MESSAGE_APP, text);
    packet.set_to(to);
    packet.set_channel(channel);
    packet.set_id(packetID);
    return received(packet);
}

meshtastic::FromRadio positionReport(std::uint32_t from, std::int32_t latitudeI, std::int32_t longitudeI,
                                     std::uint32_t time, std::optional<std::int32_t> altitude) {
    meshtastic::Position position;
    position.set_latitude_i(latitudeI);
    position.set_longitude_i(longitudeI);
    position.set_time(time);
    // Altitude is set only when given; otherwise it keeps the protobuf default.
    if (altitude) position.set_altitude(*altitude);
    return received(from, meshtastic::POSITION_APP, position);
}

meshtastic::FromRadio adminAnswer(std::uint32_t from, const std::string& passkey,
                                  std::optional<meshtastic::Config::LoRaConfig> lora) {
    meshtastic::AdminMessage admin;
    admin.set_session_passkey(passkey);
    // Without lora, the answer carries only the session passkey and no config response.
    if (lora) *admin.mutable_get_config_response()->mutable_lora() = *lora;
    return received(from, meshtastic::ADMIN_APP, admin);
}

// The number goes into the node itself; the names and hardware model go into its user submessage.
meshtastic::NodeInfo node(std::uint32_t number, const std::string& longName, const std::string& shortName,
                          meshtastic::HardwareModel hardware) {
    meshtastic::NodeInfo info;
    info.set_num(number);
    info.mutable_user()->set_long_name(longName);
    info.mutable_user()->set_short_name(shortName);
    info.mutable_user()->set_hw_model(hardware);
    return info;
}

}  // namespace radiomessages
