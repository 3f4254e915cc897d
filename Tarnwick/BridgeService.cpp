#include "BridgeService.h"

#include <string>
#include <utility>

namespace tarnwick {

BridgeService::BridgeService(asio::any_io_executor executor, EmitFunction emit)
    : executor_(std::move(executor)), emit_(std::move(emit)) {}

asio::awaitable<void> BridgeService::handle(BridgeRequest request) {
    BridgeResponse reply;
    reply.requestID = request.requestID;
    if (request.protocolVersion != bridgeProtocolVersion) {
        reply.event = BridgeEvent::error;
        reply.error = "Unsupported protocol version " + std::to_string(request.protocolVersion) +
                      ". This bridge supports version " + std::to_string(bridgeProtocolVersion) + ".";
    } else if (request.command == BridgeCommand::disconnect) {
        reply.event = BridgeEvent::disconnected;
        reply.status = "Disconnected";
    } else {
        reply.event = BridgeEvent::error;
        reply.error = "The radio service is not available.";
    }
    emit_(reply);
    co_return;
}

}  // namespace tarnwick
