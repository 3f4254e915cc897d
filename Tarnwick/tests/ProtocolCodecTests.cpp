// The bridge protocol's records on the wire: exact forms, strict decoding,
// equality and the lines that cannot be encoded.

#include "Tarnwick/BridgeLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnwick;
using jsonwire::DecodeError;
using jsonwire::Instant;
using jsonwire::Json;
using jsonwire::Uuid;

namespace {

// Both helpers dereference the parse result, so they accept only well-formed texts.
Instant at(const char* iso) { return *jsonwire::parseIso8601(iso); }
Uuid uuid(const char* text) { return *Uuid::parse(text); }

// Values at the edges of their types: channelNum is the largest 32-bit unsigned number and txPower
// the smallest 32-bit signed one. txPower is written -2147483647 - 1 because the literal
// 2147483648 is not an int.
RadioSettings sampleSettings() {
    RadioSettings s;
    s.usePreset = true;
    s.region = Region::eu868;
    s.modemPreset = ModemPreset::mediumFast;
    s.hopLimit = 3;
    s.channelNum = 4294967295u;
    s.txEnabled = true;
    s.txPower = -2147483647 - 1;
    s.rxBoostedGain = true;
    s.overrideDutyCycle = false;
    s.overrideFrequency = 869.525f;
    return s;
}

PositionValue samplePosition() {
    PositionValue p;
    p.id = uuid("A1B2C3D4-0000-4000-8000-00000000000F");
    p.nodeNumber = 0xDEADBEEF;
    p.latitude = 52.5200066;
    p.longitude = -13.404954;
    p.altitude = 34;
    p.timestamp = at("2025-03-01T09:30:00Z");
    return p;
}

// Every field is set. longName holds quotes, a slash and non-ASCII text, and a batteryLevel of 101
// shows that encoding puts no upper bound on it.
NodeValue fullNode() {
    NodeValue n;
    n.number = 0xDEADBEEF;
    n.longName = "Rad \"Blau\" / Süd";
    n.shortName = "RB";
    n.hardware = "TBEAM";
    n.batteryLevel = 101;
    n.voltage = 4.1f;
    n.signalToNoise = -7.25f;
    n.hopsAway = 0;
    n.lastSeen = at("2025-03-01T09:31:00Z");
    n.position = samplePosition();
    return n;
}

// Only the number is set: the strings stay empty and every optional is absent.
NodeValue bareNode() {
    NodeValue n;
    n.number = 7;
    return n;
}

// packetID is the largest 32-bit value and recipient the broadcast number. The text holds a
// newline, tab, quote, backslash, non-ASCII characters and control byte 0x01, so every escape path
// is covered.
MessageValue sampleMessage() {
    MessageValue m;
    m.id = uuid("00000000-0000-4000-8000-000000000001");
    m.packetID = 4294967295u;
    m.sender = 1;
    m.recipient = broadcastNodeNumber;
    m.channel = 2;
    m.text = "line one\nline two\t\"quoted\" \\ · → …\x01";
    m.timestamp = at("2025-12-31T23:59:59Z");
    m.isOutgoing = false;
    return m;
}

template <class T>
T roundTrip(const T& value) {
    // If encoding fails, this records a test failure and decodes an empty line rather than reading
    // an empty optional.
    const auto line = encodeJsonLine(value);
    EXPECT_TRUE(line.has_value());
    return decodeJsonLine<T>(line.value_or(""));
}

template <class T>
std::string encoded(const T& value) {
    // An unencodable value compares as a readable marker instead of an empty string.
    return encodeJsonLine(value).value_or("<not encodable>");
}

}  // namespace

TEST(ProtocolCodec, EveryRecordRoundTrips) {
    EXPECT_EQ(roundTrip(sampleSettings()), sampleSettings());
    EXPECT_EQ(roundTrip(samplePosition()), samplePosition());
    EXPECT_EQ(roundTrip(fullNode()), fullNode());
    EXPECT_EQ(roundTrip(bareNode()), bareNode());
    EXPECT_EQ(roundTrip(sampleMessage()), sampleMessage());

    BridgeRequest request;
    // Random IDs are enough here, since only equality after the round trip is checked.
    request.requestID = Uuid::random();
    request.command = BridgeCommand::applyRadioSettings;
    request.port = "/dev/ttyACM0";
    request.text = "hi";
    request.recipient = 0;
    request.channel = 7;
    request.settings = sampleSettings();
    EXPECT_EQ(roundTrip(request), request);
    // A default request, with nothing optional set, round-trips too.
    EXPECT_EQ(roundTrip(BridgeRequest{}), BridgeRequest{});

    BridgeResponse response;
    response.requestID = Uuid::random();
    response.event = BridgeEvent::node;
    response.error = "e";
    response.status = "s";
    response.port = "/dev/p";
    response.localNodeID = 1;
    response.node = fullNode();
    response.channel = 0;
    response.channelName = "";
    response.message = sampleMessage();
    response.settings = sampleSettings();
    response.packetID = 9;
    EXPECT_EQ(roundTrip(response), response);
}

TEST(ProtocolCodec, RecordsAreWrittenCompactWithSortedKeys) {
    // The output has no spaces and keys in name order. Numbers keep their full range, e.g. txPower
    // as -2147483648, and 869.525 appears in its shortest form.
    EXPECT_EQ(encoded(sampleSettings()),
              R"({"channelNum":4294967295,"hopLimit":3,"modemPreset":"mediumFast","overrideDutyCycle":false,)"
              R"("overrideFrequency":869.525,"region":"eu868","rxBoostedGain":true,"txEnabled":true,)"
              R"("txPower":-2147483648,"usePreset":true})");
    // Quotes and the slash are escaped as \" and \/, while non-ASCII text is written unescaped.
    // The 32-bit node number appears as unsigned decimal in both number and nodeNumber.
    EXPECT_EQ(encoded(fullNode()),
              R"({"batteryLevel":101,"hardware":"TBEAM","hopsAway":0,"lastSeen":"2025-03-01T09:31:00Z",)"
              R"("longName":"Rad \"Blau\" \/ Süd","number":3735928559,"position":{"altitude":34,)"
              R"("id":"A1B2C3D4-0000-4000-8000-00000000000F","latitude":52.5200066,"longitude":-13.404954,)"
              R"("nodeNumber":3735928559,"timestamp":"2025-03-01T09:30:00Z"},"shortName":"RB",)"
              R"("signalToNoise":-7.25,"voltage":4.1})");
    EXPECT_EQ(encoded(sampleMessage()),
              R"({"channel":2,"id":"00000000-0000-4000-8000-000000000001","isOutgoing":false,)"
              R"("packetID":4294967295,"recipient":4294967295,"sender":1,)"
              R"("text":"line one\nline two\t\"quoted\" \\ · → …\u0001","timestamp":"2025-12-31T23:59:59Z"})");

    BridgeResponse channel;
    channel.event = BridgeEvent::channel;
    channel.channel = 0;
    channel.channelName = "";
    // Channel 0 and an empty name are present values, so both are written; every response also
    // gets protocolVersion 1.
    EXPECT_EQ(encoded(channel), R"({"channel":0,"channelName":"","event":"channel","protocolVersion":1})");

    BridgeRequest request;
    request.requestID = uuid("0f8fad5b-d9cb-469f-a165-70867728950e");
    request.command = BridgeCommand::sendText;
    request.text = "hi";
    request.recipient = 5;
    // The lowercase UUID is written in capitals, and fields left unset, such as port, are omitted.
    EXPECT_EQ(encoded(request), R"({"command":"sendText","protocolVersion":1,"recipient":5,)"
                                R"("requestID":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":"hi"})");
}

TEST(ProtocolCodec, PortIsWrittenWithEscapedSolidusAndReadsBackPlain) {
    BridgeResponse connected;
    connected.requestID = uuid("0F8FAD5B-D9CB-469F-A165-70867728950E");
    connected.event = BridgeEvent::connected;
    connected.status = "Connected";
    connected.port = "/dev/cu.usbmodem1101";
    const auto line = encoded(connected);
    EXPECT_EQ(line, R"({"event":"connected","port":"\/dev\/cu.usbmodem1101","protocolVersion":1,)"
                    R"("requestID":"0F8FAD5B-D9CB-469F-A165-70867728950E","status":"Connected"})");
    // Decoding undoes the \/ escape, so the port reads back unchanged.
    EXPECT_EQ(decodeJsonLine<BridgeResponse>(line).port, "/dev/cu.usbmodem1101");
}

TEST(ProtocolCodec, AbsentOptionalsAreLeftOutAndNullReadsAsAbsent) {
    // The four strings are always written, even when empty; absent optionals are left out.
    EXPECT_EQ(encoded(bareNode()), R"({"hardware":"","longName":"","number":7,"shortName":""})");

    // Null for an optional reads as absent and unknown keys are ignored, so this decodes equal to
    // bareNode.
    const auto node = decodeJsonLine<NodeValue>(
        R"({"number":7,"longName":"","shortName":"","hardware":"","position":null,"voltage":null,)"
        R"("batteryLevel":null,"lastSeen":null,"unknownKey":[1]})");
    EXPECT_EQ(node, bareNode());

    const auto request = decodeJsonLine<BridgeRequest>(
        R"({"protocolVersion":1,"requestID":"0f8fad5b-d9cb-469f-a165-70867728950e","command":"sendText",)"
        R"("recipient":null,"text":"x"})");
    // A null recipient in a request is absent too, not an error.
    EXPECT_FALSE(request.recipient.has_value());
    EXPECT_EQ(request.text, "x");
}

TEST(ProtocolCodec, AltitudeZeroDiffersFromAbsent) {
    auto position = samplePosition();
    position.altitude = 0;
    // Zero is a present altitude and is written; only an empty optional is omitted.
    EXPECT_NE(encoded(position).find(R"("altitude":0,)"), std::string::npos);
    auto withoutAltitude = position;
    withoutAltitude.altitude.reset();
    EXPECT_EQ(encoded(withoutAltitude).find("altitude"), std::string::npos);
    EXPECT_NE(position, withoutAltitude);
    EXPECT_EQ(roundTrip(position), position);
    EXPECT_EQ(roundTrip(withoutAltitude), withoutAltitude);
}

TEST(ProtocolCodec, EqualityIsFieldByFieldAndNaNEqualsNothing) {
    auto later = fullNode();
    later.lastSeen = at("2025-03-01T09:31:01Z");
    // A one-second difference in lastSeen is enough to make nodes unequal.
    EXPECT_NE(fullNode(), later);

    auto a = fullNode();
    a.voltage = std::numeric_limits<float>::quiet_NaN();
    const auto b = a;
    // A NaN field makes a record unequal even to its own copy, as with plain float comparison.
    EXPECT_NE(a, b);

    auto settings = sampleSettings();
    settings.overrideFrequency = std::numeric_limits<float>::quiet_NaN();
    // This holds even when a value is compared with itself, in settings as in a nested position.
    EXPECT_NE(settings, settings);

    auto nested = fullNode();
    nested.position->latitude = std::nan("");
    EXPECT_NE(nested, nested);
    // Without NaN, two separately built nodes compare equal.
    EXPECT_EQ(fullNode(), fullNode());
}

TEST(ProtocolCodec, NonFiniteNumberMakesTheLineUnencodable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    BridgeResponse response;
    response.event = BridgeEvent::node;
    response.node = fullNode();
    response.node->voltage = nan;
    // A NaN or infinity in the record makes encodeJsonLine return nullopt instead of a line.
    EXPECT_FALSE(encodeJsonLine(response).has_value());
    response.node->voltage.reset();
    // Negative infinity in another field fails the same way.
    response.node->signalToNoise = -inf;
    EXPECT_FALSE(encodeJsonLine(response).has_value());
    response.node = fullNode();
    // A non-finite double inside the nested position is caught too.
    response.node->position->longitude = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(encodeJsonLine(response).has_value());

    BridgeResponse settings;
    settings.event = BridgeEvent::radioSettings;
    settings.settings = sampleSettings();
    settings.settings->overrideFrequency = inf;
    EXPECT_FALSE(encodeJsonLine(settings).has_value());
}

TEST(ProtocolCodec, FloatsAreWrittenShortAndReadBackToTheSameWidth) {
    NodeValue node = bareNode();
    for (float value : {4.1f, 0.1f, 3.3f, -7.25f, std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::denorm_min()}) {
        node.voltage = value;
        EXPECT_EQ(roundTrip(node).voltage, value);
    }
    node.voltage = 4.1f;
    // 4.1f is written as 4.1, the shortest text that reads back to the same float.
    EXPECT_NE(encoded(node).find(R"("voltage":4.1})"), std::string::npos) << encoded(node);

    // A whole number without a fraction is a valid float.
    const auto read = decodeJsonLine<NodeValue>(R"({"number":1,"longName":"","shortName":"","hardware":"","voltage":4})");
    // An integer literal is accepted where a float is expected.
    EXPECT_EQ(read.voltage, 4.0f);
}

TEST(ProtocolCodec, StrictDecodingRejectsWholeRecords) {
    const std::string settingsBody =
        R"("usePreset":true,"region":"eu868","modemPreset":"longFast","hopLimit":3,"channelNum":0,)"
        R"("txEnabled":true,"txPower":0,"rxBoostedGain":false,"overrideDutyCycle":false,"overrideFrequency":0)";
    // The complete settings body decodes; the cases below each differ from it in one thing.
    EXPECT_NO_THROW(decodeJsonLine<RadioSettings>("{" + settingsBody + "}"));

    // Each of the ten keys is required.
    const auto complete = jsonwire::parse("{" + settingsBody + "}");
    // For each of the ten keys, both leaving it out and setting it to null reject the record.
    for (const auto& [key, value] : complete.items()) {
        SCOPED_TRACE(key);
        auto without = complete;
        without.erase(key);
        // Codec::decode works on the parsed object directly, without going through a line.
        EXPECT_THROW(jsonwire::Codec<RadioSettings>::decode(without), DecodeError);
        without[key] = nullptr;
        EXPECT_THROW(jsonwire::Codec<RadioSettings>::decode(without), DecodeError);
    }

    const std::string nodeHead = R"("number":1,"longName":"","shortName":"","hardware":"")";
    const std::string positionBody =
        R"("id":"A1B2C3D4-0000-4000-8000-00000000000F","nodeNumber":1,"latitude":1,"longitude":2,)"
        R"("timestamp":"2025-03-01T09:30:00Z")";
    const std::string messageHead =
        R"("id":"00000000-0000-4000-8000-000000000001","packetID":1,"sender":1,"channel":0,"text":"t",)"
        R"("timestamp":"2025-03-01T09:30:00Z","isOutgoing":false)";

    struct Case {
        const char* name;
        std::function<void()> decode;
    };
    const auto settings = [](std::string body) { return [body] { decodeJsonLine<RadioSettings>(body); }; };
    const auto node = [](std::string body) { return [body] { decodeJsonLine<NodeValue>(body); }; };
    const auto position = [](std::string body) { return [body] { decodeJsonLine<PositionValue>(body); }; };
    const auto message = [](std::string body) { return [body] { decodeJsonLine<MessageValue>(body); }; };
    // Copies the complete settings object with one key replaced by a parsed value and dumps it to
    // a line. Each settings case therefore differs from a valid record in exactly that key.
    auto replaced = [&](std::string key, std::string value) {
        auto object = complete;
        object[key] = jsonwire::parse(value);
        return object.dump();
    };
    // Enum texts match only exactly, and integers must be whole and fit their width: 2147483648
    // and 4294967296 are one past the 32-bit limits, and 3.5e38 is beyond float. Text, number and
    // truth value are never converted into one another. Timestamps allow only whole seconds with
    // Z, the UUID is one digit short, and a response needs both event and protocolVersion.
    const std::vector<Case> cases = {
        {"region in capitals", settings(replaced("region", R"("EU868")"))},
        {"region with underscore", settings(replaced("region", R"("eu_868")"))},
        {"preset in other case", settings(replaced("modemPreset", R"("LongFast")"))},
        {"preset unknown", settings(replaced("modemPreset", R"("longSlow")"))},
        {"hopLimit negative", settings(replaced("hopLimit", "-1"))},
        {"txPower beyond 32 bits", settings(replaced("txPower", "2147483648"))},
        {"txPower with fraction", settings(replaced("txPower", "1.5"))},
        {"frequency beyond float range", settings(replaced("overrideFrequency", "3.5e38"))},
        {"frequency as text", settings(replaced("overrideFrequency", R"("869.5")"))},
        {"truth value as number", settings(replaced("usePreset", "1"))},
        {"settings not an object", settings("[]")},
        {"node number beyond 32 bits", node(R"({"number":4294967296,"longName":"","shortName":"","hardware":""})")},
        {"node without hardware", node(R"({"number":1,"longName":"","shortName":""})")},
        {"node battery negative", node("{" + nodeHead + R"(,"batteryLevel":-1})")},
        {"node voltage as text", node("{" + nodeHead + R"(,"voltage":"4.1"})")},
        {"node lastSeen as number", node("{" + nodeHead + R"(,"lastSeen":1700000000})")},
        {"node lastSeen with fraction", node("{" + nodeHead + R"(,"lastSeen":"2025-03-01T09:30:00.5Z"})")},
        {"node lastSeen with offset", node("{" + nodeHead + R"(,"lastSeen":"2025-03-01T09:30:00+00:00"})")},
        {"node position incomplete", node("{" + nodeHead + R"(,"position":{"nodeNumber":1}})")},
        {"altitude beyond 32 bits", position("{" + positionBody + R"(,"altitude":2147483648})")},
        {"position id malformed", position(R"({"id":"A1B2C3D4-0000-4000-8000-00000000000","nodeNumber":1,)"
                                           R"("latitude":1,"longitude":2,"timestamp":"2025-03-01T09:30:00Z"})")},
        {"message without recipient", message("{" + messageHead + "}")},
        {"message isOutgoing as text", message(R"({"id":"00000000-0000-4000-8000-000000000001","packetID":1,)"
                                               R"("sender":1,"recipient":1,"channel":0,"text":"t",)"
                                               R"("timestamp":"2025-03-01T09:30:00Z","isOutgoing":"false"})")},
        {"response without event", [] { decodeJsonLine<BridgeResponse>(R"({"protocolVersion":1})"); }},
        {"response without protocolVersion", [] { decodeJsonLine<BridgeResponse>(R"({"event":"ready"})"); }},
        {"response with unknown event", [] { decodeJsonLine<BridgeResponse>(R"({"event":"Ready","protocolVersion":1})"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each listed body must fail with DecodeError, not with another exception or a value.
        EXPECT_THROW(c.decode(), DecodeError);
    }

    // Limits that are inside the range decode.
    EXPECT_EQ(decodeJsonLine<PositionValue>("{" + positionBody + R"(,"altitude":-2147483648})").altitude,
              -2147483647 - 1);
    EXPECT_EQ(decodeJsonLine<MessageValue>("{" + messageHead + R"(,"recipient":4294967295})").recipient,
              broadcastNodeNumber);
    // A protocolVersion other than 1 is accepted on decoding and kept.
    EXPECT_EQ(decodeJsonLine<BridgeResponse>(R"({"event":"ready","protocolVersion":2})").protocolVersion, 2);
}

TEST(ProtocolCodec, CommandAndEventTextsAreTheProtocolsOwn) {
    // Command and event texts are checked in both directions against these exact camelCase
    // strings.
    const std::vector<std::pair<BridgeCommand, const char*>> commands = {
        {BridgeCommand::connect, "connect"},
        {BridgeCommand::disconnect, "disconnect"},
        {BridgeCommand::sendText, "sendText"},
        {BridgeCommand::readRadioSettings, "readRadioSettings"},
        {BridgeCommand::applyRadioSettings, "applyRadioSettings"},
    };
    for (const auto& [command, text] : commands) {
        EXPECT_EQ(jsonwire::enumText(command), text);
        EXPECT_EQ(jsonwire::enumFromText<BridgeCommand>(text), command);
    }
    const std::vector<std::pair<BridgeEvent, const char*>> events = {
        {BridgeEvent::ready, "ready"},         {BridgeEvent::connected, "connected"},
        {BridgeEvent::disconnected, "disconnected"}, {BridgeEvent::status, "status"},
        {BridgeEvent::localNode, "localNode"}, {BridgeEvent::node, "node"},
        {BridgeEvent::channel, "channel"},     {BridgeEvent::message, "message"},
        {BridgeEvent::radioSettings, "radioSettings"}, {BridgeEvent::sent, "sent"},
        {BridgeEvent::error, "error"},
    };
    for (const auto& [event, text] : events) {
        EXPECT_EQ(jsonwire::enumText(event), text);
        EXPECT_EQ(jsonwire::enumFromText<BridgeEvent>(text), event);
    }
    const std::vector<std::pair<ModemPreset, const char*>> presets = {
        {ModemPreset::longFast, "longFast"},     {ModemPreset::longModerate, "longModerate"},
        {ModemPreset::mediumSlow, "mediumSlow"}, {ModemPreset::mediumFast, "mediumFast"},
        {ModemPreset::shortSlow, "shortSlow"},   {ModemPreset::shortFast, "shortFast"},
    };
    // Presets and regions are checked only from text to value.
    for (const auto& [preset, text] : presets) EXPECT_EQ(jsonwire::enumFromText<ModemPreset>(text), preset);
    EXPECT_EQ(jsonwire::enumFromText<Region>("unset"), Region::unset);
    EXPECT_EQ(jsonwire::enumFromText<Region>("eu868"), Region::eu868);
    // Lookup is case-sensitive: "Connect" names no command.
    EXPECT_EQ(jsonwire::enumFromText<BridgeCommand>("Connect"), std::nullopt);
}
