/*
 * Translates line-protocol requests into Meshtastic radio traffic and radio messages into events.
 * handle(BridgeRequest) checks the version and dispatches to one command; each command emits its
 * own success reply, and any exception becomes one error reply. connect gives the radio callbacks
 * that hold the service weakly. Incoming messages run through deliver, then handle(FromRadio),
 * then process and processAdmin, which update the node table, the local node number, the passkey
 * and the last reported LoRa section. Settings commands need the local node number from an earlier
 * myInfo report.
 */
#include "Tarnwick/BridgeService.h"

#include "Tarnwick/HardwareModelNames.h"
#include "Tarnwick/LoRaSettings.h"
#include "Tarnwick/RandomIdentifier.h"
#include "Tarnwick/RadioRecords.h"

#include <google/protobuf/stubs/logging.h>

#include <chrono>
#include <exception>
#include <string>
#include <utility>

namespace tarnwick {

namespace {

jsonwire::Instant now() { return std::chrono::system_clock::now(); }

// The copied requestID lets the application match this line to its request; all other optional
// fields start absent.
BridgeResponse replyTo(const BridgeRequest& request, BridgeEvent event) {
    BridgeResponse reply;
    reply.requestID = request.requestID;
    reply.event = event;
    return reply;
}

// No requestID is set, which is what marks the line as an event rather than a reply.
BridgeResponse unsolicited(BridgeEvent event) {
    BridgeResponse response;
    response.event = event;
    return response;
}

// Takes the packet by value so callers can move it into the ToRadio packet variant without a copy.
meshtastic::ToRadio packetMessage(meshtastic::MeshPacket packet) {
    meshtastic::ToRadio message;
    *message.mutable_packet() = std::move(packet);
    return message;
}

}  // namespace

// The radio is held by reference, so it must outlive the service.
BridgeService::BridgeService(asio::any_io_executor executor, SerialRadio& radio, EmitFunction emit)
    : executor_(std::move(executor)), radio_(radio), emit_(std::move(emit)) {}

// ---------------------------------------------------------------- requests

asio::awaitable<void> BridgeService::handle(BridgeRequest request) {
    // Both catch paths store their text here, and the single error reply is built after the try.
    std::string failure;
    try {
        // Checked before any command runs, so a wrong version touches no radio state. Version 2
        // gets "Unsupported protocol version 2. This bridge supports version 1."
        if (request.protocolVersion != bridgeProtocolVersion) {
            throw BridgeFailure::invalidRequest("Unsupported protocol version " +
                                                std::to_string(request.protocolVersion) +
                                                ". This bridge supports version " +
                                                std::to_string(bridgeProtocolVersion) + ".");
        }
        // There is no default case; each branch, or the coroutine it awaits, emits its own success
        // reply.
        switch (request.command) {
            case BridgeCommand::connect:
                co_await connect(request);
                break;
            case BridgeCommand::disconnect: {
                radio_.disconnect();
                auto reply = replyTo(request, BridgeEvent::disconnected);
                reply.status = "Disconnected";
                emit_(reply);
                break;
            }
            case BridgeCommand::sendText:
                co_await sendText(request);
                break;
            case BridgeCommand::readRadioSettings:
                co_await requestSettings(request.requestID);
                break;
            case BridgeCommand::applyRadioSettings:
                // Settings are required only by this command, so their absence is caught here
                // rather than in the codec.
                if (!request.settings) throw BridgeFailure::invalidRequest("Radio settings are missing.");
                co_await apply(*request.settings, request.requestID);
                break;
        }
        // Returning here skips the error reply, so a successful command leaves only its own reply.
        co_return;
    } catch (const std::exception& error) {
        // A BridgeFailure text, or any other exception's text such as one from the radio link,
        // becomes the error field verbatim.
        failure = error.what();
    } catch (...) {
        failure = "The request failed for an unknown reason.";
    }
    auto reply = replyTo(request, BridgeEvent::error);
    reply.error = failure;
    emit_(reply);
}

asio::awaitable<void> BridgeService::connect(const BridgeRequest& request) {
    // weak_from_this only works when a shared_ptr owns the service; frames that arrive after the
    // service is gone are passed to deliver, which then does nothing.
    SerialRadio::FrameHandler onFrame = [service = weak_from_this()](meshtastic::FromRadio message) {
        return deliver(service, std::move(message));
    };
    // The radio went away (unplugged, hung up) while nobody asked to close
    // it: the application would otherwise go on showing it as connected.
    SerialRadio::LostHandler onLost = [service = weak_from_this()] {
        if (auto strong = service.lock()) {
            auto event = unsolicited(BridgeEvent::disconnected);
            event.status = "USB radio not connected";
            strong->emit_(event);
        }
    };
    // request.port may be absent; the port the radio actually opened is echoed back in the reply.
    const std::string port = co_await radio_.connect(request.port, std::move(onFrame), std::move(onLost));
    auto reply = replyTo(request, BridgeEvent::connected);
    reply.status = "Connected";
    reply.port = port;
    emit_(reply);
}

asio::awaitable<void> BridgeService::sendText(const BridgeRequest& request) {
    // An absent text and an empty text are refused alike.
    if (!request.text || request.text->empty()) throw BridgeFailure::invalidRequest("Message text is empty.");
    const std::string& text = *request.text;
    // Counts bytes, not characters. A 233-byte text passes; 234 bytes, or 117 two-byte characters,
    // is refused.
    if (text.size() > maxDataPayloadBytes) {
        throw BridgeFailure::invalidRequest("Message text is too long: " + std::to_string(text.size()) +
                                            " bytes, but one mesh packet carries at most " +
                                            std::to_string(maxDataPayloadBytes) + ".");
    }
    // The same id becomes the packet id, the data request_id and the packetID in the sent reply.
    const std::uint32_t packetID = randomNonZeroIdentifier();

    meshtastic::MeshPacket packet;
    // Without a recipient the packet goes to broadcastNodeNumber on channel 0.
    packet.set_to(request.recipient.value_or(broadcastNodeNumber));
    packet.set_channel(request.channel.value_or(0));
    packet.set_id(packetID);
    // Only a direct message asks for an acknowledgement; an explicit broadcast
    // recipient counts as direct.
    packet.set_want_ack(request.recipient.has_value());
    auto& data = *packet.mutable_decoded();
    data.set_portnum(meshtastic::TEXT_MESSAGE_APP);
    data.set_payload(text);
    data.set_want_response(false);
    data.set_request_id(packetID);

    // The sent reply follows only once the radio link accepts the frame; if send throws, handle
    // turns that into an error reply instead.
    co_await radio_.send(packetMessage(std::move(packet)));
    auto reply = replyTo(request, BridgeEvent::sent);
    reply.packetID = packetID;
    emit_(reply);
}

asio::awaitable<void> BridgeService::requestSettings(const jsonwire::Uuid& requestID) {
    // localNodeID_ is set only by a myInfo message, so before the radio reports it this command
    // fails with notReady.
    if (!localNodeID_) throw BridgeFailure::notReady();
    const std::uint32_t localNode = *localNodeID_;

    meshtastic::AdminMessage admin;
    // The passkey is whatever the radio last handed out, and it is empty if none has arrived yet.
    admin.set_session_passkey(adminSessionPasskey_);
    admin.set_get_config_request(meshtastic::AdminMessage::LORA_CONFIG);
    // Asking for a response makes the radio answer with a config response. processAdmin turns that
    // answer into a separate unsolicited radioSettings event, which is why this reply is only a
    // status.
    co_await sendAdmin(admin, localNode, true);

    BridgeResponse reply;
    reply.requestID = requestID;
    reply.event = BridgeEvent::status;
    reply.status = "Reading radio settings";
    emit_(reply);
}

asio::awaitable<void> BridgeService::apply(const RadioSettings& settings, const jsonwire::Uuid& requestID) {
    if (!localNodeID_) throw BridgeFailure::notReady();
    const std::uint32_t localNode = *localNodeID_;

    meshtastic::AdminMessage admin;
    admin.set_session_passkey(adminSessionPasskey_);
    *admin.mutable_set_config()->mutable_lora() =
        loRaFromRadioSettings(settings, reportedLoRa_.value_or(meshtastic::Config::LoRaConfig{}));
    // One message, without an edit session around it: the radio applies it as it comes.
    co_await sendAdmin(admin, localNode, false);

    BridgeResponse reply;
    reply.requestID = requestID;
    reply.event = BridgeEvent::radioSettings;
    // Echoes the requested settings; this reply is not read back from the radio.
    reply.settings = settings;
    emit_(reply);
}

asio::awaitable<void> BridgeService::sendAdmin(const meshtastic::AdminMessage& message, std::uint32_t to,
                                               bool wantResponse) {
    std::string payload;
    // An encoding failure throws, and handle turns it into an error reply with this text.
    if (!message.SerializeToString(&payload)) {
        throw std::runtime_error("The administration message for the radio could not be encoded.");
    }
    const std::uint32_t packetID = randomNonZeroIdentifier();

    meshtastic::MeshPacket packet;
    packet.set_to(to);
    packet.set_id(packetID);
    // Every admin packet asks for an acknowledgement at reliable priority; wantResponse controls
    // only whether the radio should answer.
    packet.set_want_ack(true);
    packet.set_priority(meshtastic::MeshPacket::RELIABLE);
    auto& data = *packet.mutable_decoded();
    data.set_portnum(meshtastic::ADMIN_APP);
    data.set_payload(std::move(payload));
    data.set_want_response(wantResponse);
    data.set_request_id(packetID);

    co_await radio_.send(packetMessage(std::move(packet)));
}

// ---------------------------------------------------------------- radio traffic

asio::awaitable<void> BridgeService::deliver(std::weak_ptr<BridgeService> service, meshtastic::FromRadio message) {
    // If the service is already destroyed, the frame is dropped silently.
    if (auto strong = service.lock()) {
        // Radio traffic never produces an error line; a message that cannot be
        // handled is dropped like one that does not decode.
        try {
            strong->handle(message);
        } catch (...) {
        }
    }
    // The explicit co_return makes this a coroutine even though it never awaits.
    co_return;
}

void BridgeService::handle(const meshtastic::FromRadio& message) {
    using Variant = meshtastic::FromRadio::PayloadVariantCase;
    switch (message.payload_variant_case()) {
        case Variant::kPacket:
            process(message.packet());
            break;
        case Variant::kMyInfo: {
            // Overwritten by every myInfo report; the settings commands address this node number.
            localNodeID_ = message.my_info().my_node_num();
            auto event = unsolicited(BridgeEvent::localNode);
            event.localNodeID = localNodeID_;
            emit_(event);
            break;
        }
        case Variant::kNodeInfo: {
            const NodeValue node = nodeValue(message.node_info(), now());
            // Replaces the whole entry, so position, battery and signal values gathered earlier
            // for that node are lost.
            nodes_[node.number] = node;
            emitNode(node);
            break;
        }
        case Variant::kConfig:
            // A config message without a LoRa section is ignored.
            if (message.config().has_lora()) reportLoRa(message.config().lora());
            break;
        case Variant::kConfigCompleteId:
            emitStatus("Connected · nodes loaded");
            break;
        case Variant::kRebooted:
            emitStatus("Radio restarted");
            break;
        case Variant::kChannel: {
            const auto& channel = message.channel();
            // The event's channel number is unsigned; a negative index has no
            // form in it and is skipped.
            if (channel.index() < 0) break;
            auto event = unsolicited(BridgeEvent::channel);
            event.channel = static_cast<std::uint32_t>(channel.index());
            event.channelName = channel.settings().name();  // "" without settings
            emit_(event);
            break;
        }
        default:
            break;
    }
}

void BridgeService::process(const meshtastic::MeshPacket& packet) {
    if (!packet.has_decoded()) return;  // encrypted, or no payload at all
    // A payload that does not decode is dropped without a word; the runtime
    // would otherwise write its complaint (for example about a name that is
    // not UTF-8) to standard error, which carries nothing but the usage line.
    const google::protobuf::LogSilencer quiet;
    const auto& data = packet.decoded();
    const std::uint32_t sender = packet.from();

    switch (data.portnum()) {
        case meshtastic::TEXT_MESSAGE_APP: {
            // Text that is not valid UTF-8 is dropped before it can reach a JSON string.
            if (!jsonwire::isValidUtf8(data.payload())) return;
            MessageValue message;
            // Each received text gets a fresh random id, while packetID keeps the radio's own
            // number.
            message.id = jsonwire::Uuid::random();
            message.packetID = packet.id();
            message.sender = sender;
            message.recipient = packet.to();
            message.channel = packet.channel();
            message.text = data.payload();
            message.timestamp = now();
            message.isOutgoing = false;
            auto event = unsolicited(BridgeEvent::message);
            event.message = std::move(message);
            emit_(event);
            break;
        }
        case meshtastic::POSITION_APP: {
            meshtastic::Position report;
            if (!report.ParseFromString(data.payload())) return;
            const jsonwire::Instant time = now();
            auto position = positionValue(report, sender, PositionClock::timestampOrTime, time);
            // A report that positionValue rejects leaves the node table untouched and emits
            // nothing.
            if (!position) return;
            // An unknown sender gets a blank entry first, so a position from a node never seen
            // before still yields a node event.
            NodeValue& node = entryFor(sender);
            node.position = std::move(position);
            node.lastSeen = time;
            node.signalToNoise = finiteOrAbsent(packet.rx_snr());
            emitNode(node);
            break;
        }
        case meshtastic::NODEINFO_APP: {
            meshtastic::User user;
            if (!user.ParseFromString(data.payload())) return;
            NodeValue& node = entryFor(sender);
            node.longName = user.long_name();
            node.shortName = user.short_name();
            // A model number the schema does not name becomes "UNRECOGNIZED(n)".
            node.hardware = hardwareModelName(user.hw_model());
            node.lastSeen = now();
            emitNode(node);
            break;
        }
        case meshtastic::TELEMETRY_APP: {
            meshtastic::Telemetry telemetry;
            if (!telemetry.ParseFromString(data.payload())) return;
            // Telemetry without device metrics is dropped: no entry is created and no event is
            // sent.
            if (!telemetry.has_device_metrics()) return;
            const auto& metrics = telemetry.device_metrics();
            NodeValue& node = entryFor(sender);
            // Metrics absent from this report keep the values from earlier reports.
            if (metrics.has_battery_level()) node.batteryLevel = metrics.battery_level();
            if (metrics.has_voltage()) {
                if (auto voltage = finiteOrAbsent(metrics.voltage())) node.voltage = voltage;
            }
            node.lastSeen = now();
            emitNode(node);
            break;
        }
        case meshtastic::ADMIN_APP: {
            meshtastic::AdminMessage admin;
            if (!admin.ParseFromString(data.payload())) return;
            processAdmin(packet, admin);
            break;
        }
        default:
            break;
    }
}

void BridgeService::processAdmin(const meshtastic::MeshPacket& packet, const meshtastic::AdminMessage& admin) {
    // Only the base radio may hand out the passkey or speak for its own
    // settings; 0 is a packet the radio originated itself. Administration
    // traffic of other nodes in the mesh is none of the bridge's business.
    const std::uint32_t sender = packet.from();
    // Before myInfo arrives, localNodeID_ is empty, so any nonzero sender differs from it and only
    // sender 0 is accepted.
    if (sender != 0 && sender != localNodeID_) return;

    // An empty passkey never erases a stored one.
    if (!admin.session_passkey().empty()) adminSessionPasskey_ = admin.session_passkey();
    if (admin.has_get_config_response() && admin.get_config_response().has_lora()) {
        reportLoRa(admin.get_config_response().lora());
    }
}

void BridgeService::reportLoRa(const meshtastic::Config::LoRaConfig& lora) {
    // The raw section is kept so that apply can build on it; the event carries only the converted
    // settings.
    reportedLoRa_ = lora;
    auto event = unsolicited(BridgeEvent::radioSettings);
    event.settings = radioSettingsFromLoRa(lora);
    emit_(event);
}

NodeValue& BridgeService::entryFor(std::uint32_t number) {
    // blankNode(number) is built even when an entry exists; try_emplace then discards it and
    // returns the existing entry. std::map keeps this reference valid as other nodes are added.
    return nodes_.try_emplace(number, blankNode(number)).first->second;
}

void BridgeService::emitNode(const NodeValue& node) {
    auto event = unsolicited(BridgeEvent::node);
    event.node = node;
    emit_(event);
}

void BridgeService::emitStatus(const std::string& status) {
    auto event = unsolicited(BridgeEvent::status);
    event.status = status;
    emit_(event);
}

}  // namespace tarnwick
