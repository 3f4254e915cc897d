/*
 * Binds the two bridge line records to their JSON keys. Each table pairs one key with one member
 * pointer, and the four codec functions hand a whole table to decodeFields or encodeFields.
 * Reading and writing therefore share a single list of keys per record.
 */
#include "Tarnwick/BridgeLines.h"

#include "jsonwire/RecordFields.h"

#include <tuple>

namespace jsonwire {

using namespace tarnwick;

namespace {

// Each entry joins a JSON key to a BridgeRequest member, and the same tuple serves both decode and
// encode below.
const std::tuple bridgeRequestFields{
    Field{"protocolVersion", &BridgeRequest::protocolVersion},
    Field{"requestID", &BridgeRequest::requestID},
    Field{"command", &BridgeRequest::command},
    Field{"port", &BridgeRequest::port},
    Field{"text", &BridgeRequest::text},
    Field{"recipient", &BridgeRequest::recipient},
    Field{"channel", &BridgeRequest::channel},
    Field{"settings", &BridgeRequest::settings},
};

// requestID appears here as an optional member, since a reply carries it and an unsolicited event
// does not.
const std::tuple bridgeResponseFields{
    Field{"protocolVersion", &BridgeResponse::protocolVersion},
    Field{"requestID", &BridgeResponse::requestID},
    Field{"event", &BridgeResponse::event},
    Field{"error", &BridgeResponse::error},
    Field{"status", &BridgeResponse::status},
    Field{"port", &BridgeResponse::port},
    Field{"localNodeID", &BridgeResponse::localNodeID},
    Field{"node", &BridgeResponse::node},
    Field{"channel", &BridgeResponse::channel},
    Field{"channelName", &BridgeResponse::channelName},
    Field{"message", &BridgeResponse::message},
    Field{"settings", &BridgeResponse::settings},
    Field{"packetID", &BridgeResponse::packetID},
};

}  // namespace

// Keeps the decoding rules in one place, with every key taken from the table above.
BridgeRequest Codec<BridgeRequest>::decode(const Json& value) { return decodeFields(value, bridgeRequestFields); }

Json Codec<BridgeRequest>::encode(const BridgeRequest& request) { return encodeFields(request, bridgeRequestFields); }

BridgeResponse Codec<BridgeResponse>::decode(const Json& value) { return decodeFields(value, bridgeResponseFields); }

Json Codec<BridgeResponse>::encode(const BridgeResponse& response) { return encodeFields(response, bridgeResponseFields); }

}  // namespace jsonwire
