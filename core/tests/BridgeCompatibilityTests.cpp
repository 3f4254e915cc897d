// The application and the bridge declare the protocol's records separately; these
// tests hold the two declarations to one wire form.

#include "Tarnwick/BridgeLines.h"
#include "core/BridgeProtocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace app = valdrun::core;
namespace bridge = tarnwick;
using jsonwire::Uuid;

namespace {

// One fixed instant for both sides' records; the positions sit two minutes before it.
const auto at0930 = *jsonwire::parseIso8601("2025-03-01T09:30:00Z");
// Echoed by each response that answers a request, and carried by each request in the reverse test.
const Uuid requestID = *Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

// The records a user of each side would build, holding the same values.
bridge::PositionValue bridgePosition() {
    // The bridge record is filled field by field from defaults while appPosition passes the same
    // values positionally, so a misplaced constructor argument shows up as an unequal decoded
    // record.
    bridge::PositionValue position;
    position.id = *Uuid::parse("6F1C2A7E-0B8D-4C39-9E21-5A4D3B2C1F00");
    position.nodeNumber = 0xDEADBEEF;
    position.latitude = 52.5200066;
    // A negative longitude and altitude check that signed values keep their sign on the wire.
    position.longitude = -13.4049540;
    position.altitude = -3;
    position.timestamp = at0930 - std::chrono::minutes(2);
    return position;
}

app::MeshPosition appPosition() {
    return app::MeshPosition(*Uuid::parse("6F1C2A7E-0B8D-4C39-9E21-5A4D3B2C1F00"), 0xDEADBEEF, 52.5200066,
                             -13.4049540, -3, at0930 - std::chrono::minutes(2));
}

bridge::NodeValue bridgeNode() {
    bridge::NodeValue node;
    node.number = 0xDEADBEEF;
    // A slash and a non-ASCII letter: the byte-for-byte check in the first test needs both sides
    // to escape and encode them identically.
    node.longName = "Fahrrad / Grün";
    node.shortName = "FG";
    node.hardware = "T_ECHO";
    node.batteryLevel = 101;
    // The float fields must print in the same number form on both sides for the re-encoded line to
    // match.
    node.voltage = 4.123f;
    node.signalToNoise = -12.75f;
    node.hopsAway = 0;
    node.lastSeen = at0930;
    node.position = bridgePosition();
    return node;
}

app::MeshNode appNode() {
    return app::MeshNode(0xDEADBEEF, "Fahrrad / Grün", "FG", "T_ECHO", 101, 4.123f, -12.75f, 0, at0930,
                         appPosition());
}

bridge::MessageValue bridgeMessage() {
    bridge::MessageValue message;
    message.id = *Uuid::parse("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
    // Above the signed 32-bit maximum, so an unsigned packet ID must not turn negative in transit.
    message.packetID = 4000000000u;
    message.sender = 0xDEADBEEF;
    // Each side names broadcast with its own constant; the records compare equal only if the two
    // hold the same number.
    message.recipient = bridge::broadcastNodeNumber;
    message.channel = 7;
    // A line feed, quotes, a backslash and a multibyte character; the line feed has to be escaped
    // or the record would break the one-record-per-line framing.
    message.text = "Line one\nline \"two\" \\ €";
    message.timestamp = at0930;
    message.isOutgoing = false;
    return message;
}

app::MeshMessage appMessage() {
    return app::MeshMessage(*Uuid::parse("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"), 4000000000u, 0xDEADBEEF,
                            app::broadcastNodeNumber, 7, "Line one\nline \"two\" \\ €", at0930, false);
}

bridge::RadioSettings bridgeSettings() {
    bridge::RadioSettings settings;
    settings.usePreset = true;
    settings.region = bridge::Region::eu868;
    settings.modemPreset = bridge::ModemPreset::mediumSlow;
    settings.hopLimit = 5;
    settings.channelNum = 3;
    settings.txEnabled = true;
    // A negative transmit power and a fractional frequency override exercise signed and float
    // settings.
    settings.txPower = -4;
    settings.rxBoostedGain = false;
    settings.overrideDutyCycle = true;
    settings.overrideFrequency = 869.525f;
    return settings;
}

app::RadioSettings appSettings() {
    return app::RadioSettings(true, app::Region::eu868, app::ModemPreset::mediumSlow, 5, 3, true, -4, false, true,
                              869.525f);
}

// Only the event is set; each case below adds just the fields its event carries, leaving the rest
// absent.
bridge::BridgeResponse bridgeResponse(bridge::BridgeEvent event) {
    bridge::BridgeResponse response;
    response.event = event;
    return response;
}

}  // namespace

// The bridge encodes, the application decodes to the expected record, and the application's
// re-encoding of that record must equal the bridge's line.
TEST(BridgeCompatibility, EveryBridgeLineDecodesOnTheApplicationSideToEqualRecords) {
    struct Case {
        bridge::BridgeResponse sent;
        app::BridgeResponse expected;
    };
    std::vector<Case> cases;
    {
        auto r = bridgeResponse(bridge::BridgeEvent::ready);
        // Status-only events carry no request ID, so the expected response passes nullopt for it.
        r.status = "Corvane Tarnwick 1";
        cases.push_back({r, app::BridgeResponse(std::nullopt, app::BridgeEvent::ready, std::nullopt,
                                                "Corvane Tarnwick 1")});
    }
    {
        auto r = bridgeResponse(bridge::BridgeEvent::connected);
        r.requestID = requestID;
        r.status = "Connected";
        r.port = "/dev/ttyACM0";
        cases.push_back({r, app::BridgeResponse(requestID, app::BridgeEvent::connected, std::nullopt, "Connected",
                                                "/dev/ttyACM0")});
    }
    {
        auto r = bridgeResponse(bridge::BridgeEvent::status);
        r.status = "Connected · nodes loaded";
        cases.push_back({r, app::BridgeResponse(std::nullopt, app::BridgeEvent::status, std::nullopt,
                                                "Connected · nodes loaded")});
    }
    {
        auto r = bridgeResponse(bridge::BridgeEvent::localNode);
        // The largest 32-bit unsigned value, checking the top of the node-number range.
        r.localNodeID = 4294967295u;
        app::BridgeResponse expected(std::nullopt, app::BridgeEvent::localNode);
        expected.setLocalNodeID(4294967295u);
        cases.push_back({r, expected});
    }
    {
        auto r = bridgeResponse(bridge::BridgeEvent::node);
        r.node = bridgeNode();
        app::BridgeResponse expected(std::nullopt, app::BridgeEvent::node);
        expected.setNode(appNode());
        cases.push_back({r, expected});
    }
    {
        auto r = bridgeResponse(bridge::BridgeEvent::node);
        bridge::NodeValue undescribed;  // a node the radio has not described yet
        undescribed.number = 1;
        r.node = undescribed;
        app::BridgeResponse expected(std::nullopt, app::BridgeEvent::node);
        // A node that has only its number decodes with an empty long name, short name and
        // hardware.
        expected.setNode(app::MeshNode(1, "", "", ""));
        cases.push_back({r, expected});
    }
    {
        auto r = bridgeResponse(bridge::BridgeEvent::channel);
        // Channel 0 and an empty name are values, set explicitly on both sides, not absent fields.
        r.channel = 0;
        r.channelName = "";
        app::BridgeResponse expected(std::nullopt, app::BridgeEvent::channel);
        expected.setChannel(0);
        expected.setChannelName("");
        cases.push_back({r, expected});
    }
    {
        auto r = bridgeResponse(bridge::BridgeEvent::message);
        r.message = bridgeMessage();
        app::BridgeResponse expected(std::nullopt, app::BridgeEvent::message);
        expected.setMessage(appMessage());
        cases.push_back({r, expected});
    }
    {
        auto r = bridgeResponse(bridge::BridgeEvent::radioSettings);
        r.requestID = requestID;
        r.settings = bridgeSettings();
        app::BridgeResponse expected(requestID, app::BridgeEvent::radioSettings);
        expected.setSettings(appSettings());
        cases.push_back({r, expected});
    }
    {
        auto r = bridgeResponse(bridge::BridgeEvent::sent);
        r.requestID = requestID;
        r.packetID = 2166136261u;
        app::BridgeResponse expected(requestID, app::BridgeEvent::sent);
        expected.setPacketID(2166136261u);
        cases.push_back({r, expected});
    }
    {
        auto r = bridgeResponse(bridge::BridgeEvent::error);
        // Quotes in an error text must survive escaping on the way out and back.
        r.error = "Invalid bridge request: \"x\"";
        cases.push_back({r, app::BridgeResponse(std::nullopt, app::BridgeEvent::error,
                                                "Invalid bridge request: \"x\"")});
    }

    for (const auto& c : cases) {
        const auto line = bridge::encodeJsonLine(c.sent);
        ASSERT_TRUE(line);
        // Decoding signals failure by throwing, which fails the test; the line is streamed into
        // the message to show which case broke.
        const auto decoded = app::decodeResponseLine(*line);
        EXPECT_EQ(decoded, c.expected) << *line;
        // Written back by the application, the line is the same byte for byte:
        // same keys, same order, same number forms.
        EXPECT_EQ(jsonwire::encodeLine(decoded.toJson()), line);
    }
}

// The reverse direction: application requests are encoded, decoded by the bridge into equal
// records, and re-encoded by the bridge to the same bytes.
TEST(BridgeCompatibility, EveryApplicationRequestDecodesInTheBridge) {
    struct Case {
        app::BridgeRequest sent;
        bridge::BridgeRequest expected;
    };
    // Every case shares one request ID, so only the command and its own fields vary.
    const auto expectedRequest = [](bridge::BridgeCommand command) {
        bridge::BridgeRequest request;
        request.requestID = requestID;
        request.command = command;
        return request;
    };
    std::vector<Case> cases;
    {
        auto expected = expectedRequest(bridge::BridgeCommand::connect);
        expected.port = "/dev/ttyUSB0";
        cases.push_back({app::BridgeRequest(requestID, app::BridgeCommand::connect, "/dev/ttyUSB0"), expected});
    }
    cases.push_back({app::BridgeRequest(requestID, app::BridgeCommand::disconnect),
                     expectedRequest(bridge::BridgeCommand::disconnect)});
    {
        auto expected = expectedRequest(bridge::BridgeCommand::sendText);
        // Text with non-ASCII letters, a line feed, a slash and quotes, sent to one node on
        // channel 2.
        expected.text = "Grüße\n/ aus \"Berlin\"";
        expected.recipient = 0xDEADBEEF;
        expected.channel = 2;
        cases.push_back({app::BridgeRequest(requestID, app::BridgeCommand::sendText, std::nullopt,
                                            "Grüße\n/ aus \"Berlin\"", 0xDEADBEEF, 2),
                         expected});
    }
    {
        // Broadcast on the primary channel: recipient and channel left out.
        auto expected = expectedRequest(bridge::BridgeCommand::sendText);
        expected.text = "hi";
        // The application request stops after the text, so the bridge record leaves recipient and
        // channel unset.
        cases.push_back({app::BridgeRequest(requestID, app::BridgeCommand::sendText, std::nullopt, "hi"), expected});
    }
    cases.push_back({app::BridgeRequest(requestID, app::BridgeCommand::readRadioSettings),
                     expectedRequest(bridge::BridgeCommand::readRadioSettings)});
    {
        auto expected = expectedRequest(bridge::BridgeCommand::applyRadioSettings);
        expected.settings = bridgeSettings();
        // Settings sit seventh among the constructor's arguments, after an unset port, text,
        // recipient and channel.
        cases.push_back({app::BridgeRequest(requestID, app::BridgeCommand::applyRadioSettings, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, appSettings()),
                         expected});
    }

    for (const auto& c : cases) {
        // The result is optional; a request that cannot be written, such as settings holding NaN,
        // yields none, and ASSERT stops the case there.
        const auto line = app::encodeRequestLine(c.sent);
        ASSERT_TRUE(line);
        EXPECT_EQ(bridge::decodeJsonLine<bridge::BridgeRequest>(*line), c.expected) << *line;
        // Re-encoding the decoded bridge record must give back the application's exact bytes.
        EXPECT_EQ(bridge::encodeJsonLine(c.expected), line);
    }
}
