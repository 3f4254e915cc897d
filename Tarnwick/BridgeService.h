#pragma once

// The bridge's service: the translator between the application's requests and
// the Meshtastic radio. Each request becomes radio traffic and exactly one
// reply; each message from the radio becomes unsolicited events.
//
// All operations run on the bridge's single-threaded executor, one at a time.
// A request that waits for the radio (a connect waits up to 8 s for the first
// answer) suspends, and radio messages are handled in the meantime, so their
// events may be written between a request and its reply. A radio connection
// that ends by itself (the radio unplugged, the port hung up) is reported by
// one unsolicited `disconnected` event.
//
// The service must be owned by a std::shared_ptr: the callback it gives the
// radio link holds it weakly.
//
// State lives for the whole process and only moves forward: the node table
// grows, the local node number and the administration passkey are overwritten
// by newer reports. Neither disconnect nor a new connect clears them.

#include "Tarnwick/BridgeLines.h"
#include "Tarnwick/SerialRadio.h"
#include "Tarnwick/proto/meshtastic.pb.h"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace tarnwick {

// A request the service refuses; what() is the text of the error reply.
class BridgeFailure : public std::runtime_error {
public:
    static BridgeFailure invalidRequest(const std::string& text) { return BridgeFailure(text); }
    static BridgeFailure notReady() { return BridgeFailure("The radio has not reported its local node yet."); }

private:
    explicit BridgeFailure(const std::string& text) : std::runtime_error(text) {}
};

// The most application payload one mesh packet carries over the air; a longer
// text could not go out as one packet, so it is refused rather than reported
// as sent.
inline constexpr std::size_t maxDataPayloadBytes = 233;

class BridgeService : public std::enable_shared_from_this<BridgeService> {
public:
    BridgeService(asio::any_io_executor executor, SerialRadio& radio, EmitFunction emit);

    // Emits exactly one reply carrying the request's requestID, then returns.
    asio::awaitable<void> handle(BridgeRequest request);

private:
    asio::awaitable<void> connect(const BridgeRequest& request);
    asio::awaitable<void> sendText(const BridgeRequest& request);
    asio::awaitable<void> requestSettings(const jsonwire::Uuid& requestID);
    asio::awaitable<void> apply(const RadioSettings& settings, const jsonwire::Uuid& requestID);
    asio::awaitable<void> sendAdmin(const meshtastic::AdminMessage& message, std::uint32_t to, bool wantResponse);

    // Radio traffic. Runs to its end without suspending, so each message is
    // applied and its events written as one step.
    static asio::awaitable<void> deliver(std::weak_ptr<BridgeService> service, meshtastic::FromRadio message);
    void handle(const meshtastic::FromRadio& message);
    void process(const meshtastic::MeshPacket& packet);
    void processAdmin(const meshtastic::MeshPacket& packet, const meshtastic::AdminMessage& admin);
    void reportLoRa(const meshtastic::Config::LoRaConfig& lora);

    NodeValue& entryFor(std::uint32_t number);
    void emitNode(const NodeValue& node);
    void emitStatus(const std::string& status);

    asio::any_io_executor executor_;
    SerialRadio& radio_;
    EmitFunction emit_;

    std::map<std::uint32_t, NodeValue> nodes_;
    std::optional<std::uint32_t> localNodeID_;
    std::string adminSessionPasskey_;
    // The LoRa section the base radio last reported in this process. Applying
    // settings builds on it, so the fields the application does not edit keep
    // the radio's values instead of being reset to defaults.
    std::optional<meshtastic::Config::LoRaConfig> reportedLoRa_;
};

}  // namespace tarnwick
