/*
 * Checks the protocol's command and event vocabularies, how requests encode to single JSON lines
 * and responses decode from them, and which lines are refused with a DecodeError. Encoded lines
 * sort their keys, escape slashes and omit absent fields; decoding accepts UUIDs in either case,
 * ignores unknown keys and reads null optionals as absent.
 */
#include "core/BridgeProtocol.h"

#include <gtest/gtest.h>

using namespace valdrun::core;
using jsonwire::DecodeError;
using jsonwire::Json;
using jsonwire::Uuid;

namespace {

const Uuid requestID = *Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const auto at0930 = *jsonwire::parseIso8601("2025-03-01T09:30:00Z");

}  // namespace

TEST(BridgeVocabulary, CommandAndEventTextsAreExact) {
    // Five commands and eleven events, the events starting with ready and ending with error; raw
    // texts match case-sensitively.
    EXPECT_EQ(allCases<BridgeCommand>().size(), 5u);
    EXPECT_EQ(rawValue(BridgeCommand::readRadioSettings), "readRadioSettings");
    EXPECT_EQ(fromRawValue<BridgeCommand>("applyRadioSettings"), BridgeCommand::applyRadioSettings);
    EXPECT_EQ(fromRawValue<BridgeCommand>("SendText"), std::nullopt);
    const auto events = allCases<BridgeEvent>();
    ASSERT_EQ(events.size(), 11u);
    EXPECT_EQ(events.front(), BridgeEvent::ready);
    EXPECT_EQ(events.back(), BridgeEvent::error);
    for (const auto event : events) EXPECT_EQ(fromRawValue<BridgeEvent>(rawValue(event)), event);
    EXPECT_EQ(fromRawValue<BridgeEvent>("Ready"), std::nullopt);
    // The bridge's handshake must finish inside the time the client waits for a response.
    EXPECT_LT(MeshtasticConnectionTiming::bridgeHandshakeSeconds, MeshtasticConnectionTiming::clientResponseSeconds);
}

TEST(BridgeRequest, CarriesVersionOneAndOnlyTheGivenFields) {
    const BridgeRequest connect(requestID, BridgeCommand::connect, "/dev/ttyACM0");
    EXPECT_EQ(connect.protocolVersion(), tarnwickProtocolVersion);
    // Keys in alphabetical order, the slash written as an escape, and only port besides the
    // required fields.
    EXPECT_EQ(encodeRequestLine(connect),
              R"({"command":"connect","port":"\/dev\/ttyACM0","protocolVersion":1,)"
              R"("requestID":"3F2504E0-4F89-41D3-9A0C-0305E82C3301"})");

    BridgeRequest send(requestID, BridgeCommand::sendText);
    send.setText("Hello\nmesh");
    send.setRecipient(broadcastNodeNumber);
    send.setChannel(0);
    const auto line = encodeRequestLine(send);
    ASSERT_TRUE(line);
    // The line feed in the text is escaped, so the request stays on one line.
    EXPECT_EQ(line->find('\n'), std::string::npos);
    EXPECT_EQ(BridgeRequest::fromJson(jsonwire::parse(*line)), send);
}

TEST(BridgeRequest, RequestWithUnwritableSettingsIsNotEncoded) {
    // A NaN frequency cannot be written as JSON, so the whole request yields no line.
    const RadioSettings settings(true, Region::eu868, ModemPreset::longFast, 3, 0, true, 0, false, false,
                                 std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(encodeRequestLine(BridgeRequest(requestID, BridgeCommand::applyRadioSettings, std::nullopt,
                                              std::nullopt, std::nullopt, std::nullopt, settings)),
              std::nullopt);
}

TEST(BridgeResponse, DecodesNestedRecordsIntoTheApplicationsOwn) {
    // Battery level and signal-to-noise are missing from the node, so they decode as nullopt; the
    // lowercase position ID equals the uppercase one.
    const auto response = decodeResponseLine(
        R"({"event":"node","node":{"hardware":"T_ECHO","hopsAway":1,"lastSeen":"2025-03-01T09:30:00Z",)"
        R"("longName":"Bike","number":305441741,"position":{"altitude":34,)"
        R"("id":"6f1c2a7e-0b8d-4c39-9e21-5a4d3b2c1f00","latitude":52.5,"longitude":13.25,)"
        R"("nodeNumber":305441741,"timestamp":"2025-03-01T09:29:00Z"},"shortName":"BK","voltage":3.9},)"
        R"("protocolVersion":1})");
    EXPECT_EQ(response.event(), BridgeEvent::node);
    EXPECT_EQ(response.requestID(), std::nullopt);
    const MeshPosition position(*Uuid::parse("6F1C2A7E-0B8D-4C39-9E21-5A4D3B2C1F00"), 305441741, 52.5, 13.25, 34,
                                at0930 - std::chrono::minutes(1));
    EXPECT_EQ(response.node(), MeshNode(305441741, "Bike", "BK", "T_ECHO", std::nullopt, 3.9f, std::nullopt, 1,
                                        at0930, position));

    const auto reply = decodeResponseLine(
        R"({"event":"connected","port":"\/dev\/ttyACM0","protocolVersion":2,)"
        R"("requestID":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","status":"Connected"})");
    EXPECT_EQ(reply.protocolVersion(), 2);  // the radio client rejects it, not the decoder
    EXPECT_EQ(reply.requestID(), requestID);
    EXPECT_EQ(reply.port(), "/dev/ttyACM0");
}

TEST(BridgeResponse, RoundTripsEveryField) {
    // Every optional field is set, including an empty channel name and a random message ID, so
    // each has to survive encode and decode.
    BridgeResponse response(requestID, BridgeEvent::radioSettings, "e", "s", "/dev/ttyUSB0", 9,
                            MeshNode(9, "L", "S", "H"), 2, "", MeshMessage(Uuid::random(), 1, 2, 3, 4, "t", at0930, false),
                            RadioSettings(false, Region::unset, ModemPreset::shortFast, 7, 20, false, -3, true, true, 0),
                            77);
    EXPECT_EQ(decodeResponseLine(*jsonwire::encodeLine(response.toJson())), response);
}

TEST(BridgeResponse, LinesThatDoNotDecode) {
    // Refused: empty or non-JSON text, a non-object, a missing version or event, a wrong-case
    // event, a fractional version, trailing content, a negative packet ID, a short UUID, a wrongly
    // typed status, and nested records missing required keys such as hardware.
    const char* lines[] = {
        "",
        "not json",
        "[]",
        R"({"event":"ready"})",
        R"({"protocolVersion":1})",
        R"({"event":"Ready","protocolVersion":1})",
        R"({"event":"ready","protocolVersion":1.5})",
        R"({"event":"ready","protocolVersion":1} {})",
        R"({"event":"sent","packetID":-1,"protocolVersion":1})",
        R"({"event":"status","protocolVersion":1,"requestID":"3F2504E0"})",
        R"({"event":"status","protocolVersion":1,"status":7})",
        R"({"event":"node","node":{"number":1,"longName":"","shortName":""},"protocolVersion":1})",
        R"({"event":"message","message":{"channel":0},"protocolVersion":1})",
        R"({"event":"radioSettings","protocolVersion":1,"settings":{"usePreset":true}})",
    };
    for (const char* line : lines) EXPECT_THROW(decodeResponseLine(line), DecodeError) << line;
    // Null optionals mean absent, and keys the record does not declare are ignored.
    const auto ready = decodeResponseLine(
        R"({"status":"Corvane Tarnwick 1","requestID":null,"event":"ready","extra":[1],"protocolVersion":1})");
    EXPECT_EQ(ready, BridgeResponse(std::nullopt, BridgeEvent::ready, std::nullopt, "Corvane Tarnwick 1"));
}
