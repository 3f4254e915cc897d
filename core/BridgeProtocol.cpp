/*
 * Builds and reads the bridge's JSON lines. Each record's toJson writes the version, the fixed
 * fields and every optional field through jsonwire::put. fromJson reads them back with required or
 * optional lookups, then replaces the constructor's default version with the one the line carried.
 * encodeRequestLine and decodeResponseLine join these to jsonwire's line encoding and parsing, so
 * a request leaves as one line and each bridge line comes back as a BridgeResponse.
 */
#include "core/BridgeProtocol.h"

#include <utility>

namespace valdrun::core {

// The optional strings and settings are taken by value and moved into the members; the version is
// left at its default of tarnwickProtocolVersion.
BridgeRequest::BridgeRequest(jsonwire::Uuid requestID, BridgeCommand command, std::optional<std::string> port,
                             std::optional<std::string> text, std::optional<std::uint32_t> recipient,
                             std::optional<std::uint32_t> channel, std::optional<RadioSettings> settings)
    : requestID_(std::move(requestID)),
      command_(command),
      port_(std::move(port)),
      text_(std::move(text)),
      recipient_(recipient),
      channel_(channel),
      settings_(std::move(settings)) {}

// Keys are written in a fixed order; how an absent optional appears in the object is up to
// jsonwire::put.
jsonwire::Json BridgeRequest::toJson() const {
    jsonwire::Json object = jsonwire::Json::object();
    jsonwire::put(object, "protocolVersion", protocolVersion_);
    jsonwire::put(object, "requestID", requestID_);
    jsonwire::put(object, "command", command_);
    jsonwire::put(object, "port", port_);
    jsonwire::put(object, "text", text_);
    jsonwire::put(object, "recipient", recipient_);
    jsonwire::put(object, "channel", channel_);
    jsonwire::put(object, "settings", settings_);
    return object;
}

BridgeRequest BridgeRequest::fromJson(const jsonwire::Json& object) {
    jsonwire::requireObject(object);
    // The version is read before construction, so a missing or mistyped version fails before any
    // other field is looked at.
    const auto protocolVersion = jsonwire::required<std::int64_t>(object, "protocolVersion");
    BridgeRequest request(jsonwire::required<jsonwire::Uuid>(object, "requestID"),
                          jsonwire::required<BridgeCommand>(object, "command"),
                          jsonwire::optional<std::string>(object, "port"),
                          jsonwire::optional<std::string>(object, "text"),
                          jsonwire::optional<std::uint32_t>(object, "recipient"),
                          jsonwire::optional<std::uint32_t>(object, "channel"),
                          jsonwire::optional<RadioSettings>(object, "settings"));
    // Without this assignment the request would report tarnwickProtocolVersion whatever the line
    // said, and a reader checking the version would never see a mismatch.
    request.protocolVersion_ = protocolVersion;
    return request;
}

// requestID is optional because unsolicited events carry none; the event kind is the only field
// fixed here besides it.
BridgeResponse::BridgeResponse(std::optional<jsonwire::Uuid> requestID, BridgeEvent event,
                               std::optional<std::string> error, std::optional<std::string> status,
                               std::optional<std::string> port, std::optional<std::uint32_t> localNodeID,
                               std::optional<MeshNode> node, std::optional<std::uint32_t> channel,
                               std::optional<std::string> channelName, std::optional<MeshMessage> message,
                               std::optional<RadioSettings> settings, std::optional<std::uint32_t> packetID)
    : requestID_(requestID),
      event_(event),
      error_(std::move(error)),
      status_(std::move(status)),
      port_(std::move(port)),
      localNodeID_(localNodeID),
      node_(std::move(node)),
      channel_(channel),
      channelName_(std::move(channelName)),
      message_(std::move(message)),
      settings_(std::move(settings)),
      packetID_(packetID) {}

jsonwire::Json BridgeResponse::toJson() const {
    jsonwire::Json object = jsonwire::Json::object();
    jsonwire::put(object, "protocolVersion", protocolVersion_);
    jsonwire::put(object, "requestID", requestID_);
    jsonwire::put(object, "event", event_);
    jsonwire::put(object, "error", error_);
    jsonwire::put(object, "status", status_);
    jsonwire::put(object, "port", port_);
    jsonwire::put(object, "localNodeID", localNodeID_);
    jsonwire::put(object, "node", node_);
    jsonwire::put(object, "channel", channel_);
    jsonwire::put(object, "channelName", channelName_);
    jsonwire::put(object, "message", message_);
    jsonwire::put(object, "settings", settings_);
    jsonwire::put(object, "packetID", packetID_);
    return object;
}

// Mirrors BridgeRequest::fromJson: requireObject rejects anything that is not an object, the
// version and the event are required, and every other field may be missing.
BridgeResponse BridgeResponse::fromJson(const jsonwire::Json& object) {
    jsonwire::requireObject(object);
    const auto protocolVersion = jsonwire::required<std::int64_t>(object, "protocolVersion");
    BridgeResponse response(jsonwire::optional<jsonwire::Uuid>(object, "requestID"),
                            jsonwire::required<BridgeEvent>(object, "event"),
                            jsonwire::optional<std::string>(object, "error"),
                            jsonwire::optional<std::string>(object, "status"),
                            jsonwire::optional<std::string>(object, "port"),
                            jsonwire::optional<std::uint32_t>(object, "localNodeID"),
                            jsonwire::optional<MeshNode>(object, "node"),
                            jsonwire::optional<std::uint32_t>(object, "channel"),
                            jsonwire::optional<std::string>(object, "channelName"),
                            jsonwire::optional<MeshMessage>(object, "message"),
                            jsonwire::optional<RadioSettings>(object, "settings"),
                            jsonwire::optional<std::uint32_t>(object, "packetID"));
    // Overwrites the constructor's default so that the radio client can compare the line's own
    // version with tarnwickProtocolVersion.
    response.protocolVersion_ = protocolVersion;
    return response;
}

// Passes through whatever jsonwire::encodeLine returns; an absent result is the only sign that the
// request could not be written.
std::optional<std::string> encodeRequestLine(const BridgeRequest& request) {
    return jsonwire::encodeLine(request.toJson());
}

// Errors from parsing and from decoding both come out of the jsonwire calls; nothing is caught
// here, so the caller sees them unchanged.
BridgeResponse decodeResponseLine(std::string_view line) {
    return BridgeResponse::fromJson(jsonwire::parse(line));
}

}  // namespace valdrun::core
