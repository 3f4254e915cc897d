/*
 * Codes the two bridge line records field by field. Decode first insists on a JSON object, then
 * reads each key as required or optional. Encode starts from an empty object and puts one key per
 * member. A request requires protocolVersion, requestID and command; a response requires
 * protocolVersion and event, and every other member of either record is std::optional.
 */
#include "BridgeProtocol.h"

namespace jsonwire {

using namespace tarnwick;

BridgeRequest Codec<BridgeRequest>::decode(const Json& value) {
    // Rejects a line that is an array, string or number before any key is looked up, so a later
    // lookup never meets a non-object.
    requireObject(value);
    BridgeRequest request;
    // The version is taken as given; comparing it with bridgeProtocolVersion is left to
    // BridgeService::handle, which answers a mismatch with an error reply.
    request.protocolVersion = required<std::int64_t>(value, "protocolVersion");
    request.requestID = required<Uuid>(value, "requestID");
    request.command = required<BridgeCommand>(value, "command");
    // Every optional field is read whatever the command, so a connect line may carry text without
    // failing; each command handler picks the fields it needs.
    request.port = optional<std::string>(value, "port");
    request.text = optional<std::string>(value, "text");
    request.recipient = optional<std::uint32_t>(value, "recipient");
    request.channel = optional<std::uint32_t>(value, "channel");
    request.settings = optional<RadioSettings>(value, "settings");
    return request;
}

Json Codec<BridgeRequest>::encode(const BridgeRequest& request) {
    Json object = Json::object();
    put(object, "protocolVersion", request.protocolVersion);
    put(object, "requestID", request.requestID);
    put(object, "command", request.command);
    // Optional members go through put as well; by the wire rules an absent one leaves its key out
    // of the line.
    put(object, "port", request.port);
    put(object, "text", request.text);
    put(object, "recipient", request.recipient);
    put(object, "channel", request.channel);
    put(object, "settings", request.settings);
    return object;
}

BridgeResponse Codec<BridgeResponse>::decode(const Json& value) {
    requireObject(value);
    BridgeResponse response;
    response.protocolVersion = required<std::int64_t>(value, "protocolVersion");
    // Only a reply carries requestID; an unsolicited event line has no such key and decodes with
    // it absent.
    response.requestID = optional<Uuid>(value, "requestID");
    // event is required, so a line without it fails even though the struct defaults it to error.
    response.event = required<BridgeEvent>(value, "event");
    response.error = optional<std::string>(value, "error");
    response.status = optional<std::string>(value, "status");
    response.port = optional<std::string>(value, "port");
    response.localNodeID = optional<std::uint32_t>(value, "localNodeID");
    response.node = optional<NodeValue>(value, "node");
    response.channel = optional<std::uint32_t>(value, "channel");
    response.channelName = optional<std::string>(value, "channelName");
    response.message = optional<MessageValue>(value, "message");
    response.settings = optional<RadioSettings>(value, "settings");
    response.packetID = optional<std::uint32_t>(value, "packetID");
    return response;
}

Json Codec<BridgeResponse>::encode(const BridgeResponse& response) {
    Json object = Json::object();
    // Keys are put in struct order; the line's rules sort keys when it is written.
    put(object, "protocolVersion", response.protocolVersion);
    put(object, "requestID", response.requestID);
    put(object, "event", response.event);
    put(object, "error", response.error);
    put(object, "status", response.status);
    put(object, "port", response.port);
    put(object, "localNodeID", response.localNodeID);
    put(object, "node", response.node);
    put(object, "channel", response.channel);
    put(object, "channelName", response.channelName);
    put(object, "message", response.message);
    put(object, "settings", response.settings);
    put(object, "packetID", response.packetID);
    return object;
}

}  // namespace jsonwire
