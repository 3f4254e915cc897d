// The bridge service end to end: the real Tarnwick binary as a child process,
// talking to a fake radio on a pseudo-terminal. Requests go in as JSON lines;
// the tests read the lines that come out and decode the frames the radio
// receives.
//
// Radio events and replies are not ordered against each other, so the tests
// never rely on the order of a reply and the events around it. To show that a
// radio message produced nothing, the fake radio follows it with a marker (a
// channel report of its own) and the test checks that the marker's line is the
// next one.

#include "Tarnwick/tests/ChildProcess.h"
#include "Tarnwick/tests/FakeRadio.h"
#include "Tarnwick/tests/RadioMessages.h"
#include "jsonwire/JsonWire.h"
#include "Tarnwick/proto/meshtastic.pb.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using jsonwire::Json;
using tarnwick::testing::ChildProcess;

// Node number the fake radio reports through myInfo in most tests; adminSentTo expects
// administration packets addressed to it, and one traffic row uses it as the sender of a text.
constexpr std::uint32_t localNode = 0x1234ABCD;

// ---------------------------------------------------------------- radio messages

using radiomessages::adminAnswer;
using radiomessages::channelReport;
using radiomessages::configComplete;
using radiomessages::loraReport;
using radiomessages::myInfo;
using radiomessages::packetFrom;
using radiomessages::received;

// A LoRa section with every field set away from its default.
meshtastic::Config::LoRaConfig fullLoRa() {
    // Fields are set on a default section one by one; ReadsAndAppliesRadioSettings expects the ten
    // reported settings to come out of this section as channelNum 4, hopLimit 5, mediumFast, eu868
    // and so on, while fields such as the frequency offset or the ignore list only show up again
    // in the section the bridge writes back.
    meshtastic::Config::LoRaConfig lora;
    lora.set_use_preset(true);
    lora.set_modem_preset(meshtastic::Config::LoRaConfig::MEDIUM_FAST);
    lora.set_bandwidth(250);
    lora.set_spread_factor(11);
    lora.set_coding_rate(5);
    lora.set_frequency_offset(0.5F);
    lora.set_region(meshtastic::Config::LoRaConfig::EU_868);
    lora.set_hop_limit(5);
    lora.set_tx_enabled(true);
    lora.set_tx_power(-3);
    lora.set_channel_num(4);
    lora.set_override_duty_cycle(true);
    lora.set_sx126x_rx_boosted_gain(true);
    lora.set_override_frequency(869.525F);
    lora.set_pa_fan_disabled(true);
    // Two entries in the repeated list; the test that answers a read clears them and adds one
    // other, so the written-back section shows whether the bridge carries over the list the radio
    // last reported.
    lora.add_ignore_incoming(0x0BAD);
    lora.add_ignore_incoming(0x0F00);
    lora.set_ignore_mqtt(true);
    lora.set_config_ok_to_mqtt(true);
    lora.set_fem_lna_mode(meshtastic::Config::LoRaConfig::ENABLED);
    return lora;
}

// ---------------------------------------------------------------- comparing lines

// Placeholders in an expected line: "<uuid>" matches any UUID, "<now>" any
// instant within the last minute (the bridge stamps with its own clock).
void normalise(Json& actual, const Json& expected) {
    // Replaces the actual string with the placeholder only when it fits, so a value that does not
    // fit stays as it is and the later EXPECT_EQ prints the real value next to the placeholder.
    if (expected.is_string() && actual.is_string()) {
        const auto& want = expected.get_ref<const std::string&>();
        const auto& have = actual.get_ref<const std::string&>();
        // Any text that parses as a UUID counts; a non-UUID string is left unchanged and so fails
        // the comparison.
        if (want == "<uuid>" && jsonwire::Uuid::parse(have)) actual = want;
        if (want == "<now>") {
            const auto instant = jsonwire::parseIso8601(have);
            // value_or keeps the subtraction defined when the text is no instant; the check below
            // still rejects that case because it tests the parse result first.
            const auto age = std::chrono::system_clock::now() - instant.value_or(jsonwire::Instant{});
            // The window accepts a stamp up to 2 seconds ahead of this clock and up to 60 seconds
            // old: a stamp 30 seconds old becomes "<now>", one 61 seconds old stays and
            // mismatches.
            if (instant && age > -2s && age < 60s) actual = want;
        }
    } else if (expected.is_object() && actual.is_object()) {
        // Only keys that both objects have are normalised; keys present only in the actual line
        // are left and then make the comparison fail, so extra fields are caught. Arrays are not
        // walked into.
        for (auto& [key, value] : actual.items()) {
            if (expected.contains(key)) normalise(value, expected.at(key));
        }
    }
}

std::string show(const std::vector<Json>& lines) {
    std::string text;
    // One dump per line, so a failure message lists actual and expected lines one under the other.
    for (const auto& line : lines) text += line.dump() + "\n";
    return text;
}

void expectLines(std::vector<Json> actual, const std::vector<Json>& expected) {
    // Placeholders are matched pairwise over the shorter list only; a difference in the number of
    // lines still fails in EXPECT_EQ, with both lists printed.
    for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) normalise(actual[i], expected[i]);
    EXPECT_EQ(actual, expected) << "actual:\n" << show(actual) << "expected:\n" << show(expected);
}

// ---------------------------------------------------------------- the bridge

class Bridge {
public:
    // Starts the built binary in serve mode with JSON-lines output; the first line it writes must
    // be the "ready" event, so every test starts after the bridge has announced itself.
    Bridge() : process_({TARNWICK_EXECUTABLE, "serve", "--jsonl"}) {
        const auto ready = next();
        EXPECT_EQ(ready.value("event", ""), "ready");
    }

    // Writes one request (version 1 unless given) and returns its requestID.
    std::string request(Json fields) {
        // A fresh random UUID per request lets replyTo tell this request's reply apart from every
        // other line.
        const std::string id = jsonwire::Uuid::random().toString();
        fields["requestID"] = id;
        // Version 1 is filled in only when absent, so a test can still send another version, as
        // the refusal test does with 2.
        if (!fields.contains("protocolVersion")) fields["protocolVersion"] = 1;
        // One JSON object per line on the bridge's input; a failed write is recorded as a test
        // failure, but the id is still returned.
        EXPECT_TRUE(process_.write(fields.dump() + "\n"));
        return id;
    }

    Json next(std::chrono::milliseconds timeout = 5s) {
        // On a time-out the failure is recorded and an empty object returned; callers use empty()
        // as their signal to stop reading.
        const auto line = process_.readLine(timeout);
        if (!line) {
            ADD_FAILURE() << "no line from the bridge";
            return Json::object();
        }
        return jsonwire::parse(*line);
    }

    // Reads up to the reply to `requestID`; the events met on the way are added
    // to `events`.
    Json replyTo(const std::string& requestID, std::vector<Json>& events,
                 std::chrono::milliseconds timeout = 5s) {
        // Lines without a requestID read as "" and never match a UUID, so unsolicited events
        // always land in `events`; an empty object from next() ends the loop so a missing reply
        // cannot hang the test.
        for (;;) {
            Json line = next(timeout);
            if (line.empty()) return line;
            if (line.value("requestID", "") == requestID) return line;
            events.push_back(std::move(line));
        }
    }

    // Variant for requests where nothing else may happen on the way: any event met before the
    // reply is a failure.
    Json replyTo(const std::string& requestID, std::chrono::milliseconds timeout = 5s) {
        std::vector<Json> events;
        Json reply = replyTo(requestID, events, timeout);
        EXPECT_EQ(events, std::vector<Json>{}) << "unexpected events:\n" << show(events);
        return reply;
    }

    // The lines the radio's messages so far have produced: the radio sends a
    // marker, and everything before the marker's line is returned.
    std::vector<Json> linesUntilMarker(FakeRadio& radio) {
        // The counter makes each marker name unique ("marker 1", "marker 2", …), so a late marker
        // line from an earlier wait can never end a later one. Channel 7 is used only for markers.
        const std::string marker = "marker " + std::to_string(++markers_);
        radio.writeFrame(channelReport(7, marker));
        std::vector<Json> lines;
        for (;;) {
            Json line = next();
            // The marker's own line is not returned; on a time-out the lines collected so far are
            // returned after next() has recorded the failure.
            if (line.empty() || line.value("channelName", "") == marker) return lines;
            lines.push_back(std::move(line));
        }
    }

    // Connects to the fake radio, which answers the configuration request with
    // `answer`. Returns the events the answer produced, in their order.
    std::vector<Json> connect(FakeRadio& radio, const std::vector<meshtastic::FromRadio>& answer) {
        // The fake radio must first receive the configuration request (checked below) before the
        // answer is written, since the bridge sends it only after the connect request arrives.
        const auto id = request({{"command", "connect"}, {"port", radio.path()}});
        const auto hello = radio.readToRadio();
        EXPECT_EQ(hello.payload_variant_case(), meshtastic::ToRadio::kWantConfigId);
        for (const auto& message : answer) radio.writeFrame(message);

        std::vector<Json> events;
        // Events met before the reply are kept; the reply itself is compared exactly, including
        // the port it names.
        const Json reply = replyTo(id, events);
        EXPECT_EQ(reply, (Json{{"event", "connected"}, {"port", radio.path()}, {"protocolVersion", 1},
                               {"requestID", id}, {"status", "Connected"}}));
        // Events that come after the reply are added behind those before it, since answers and the
        // reply are not ordered against each other.
        for (auto& line : linesUntilMarker(radio)) events.push_back(std::move(line));
        return events;
    }

    // Closes the input; the bridge must end with the reply to its own closing
    // disconnect and nothing else.
    void expectEndOfInputAlone() {
        // Closing the bridge's input is the signal to end; exactly one remaining line, the
        // disconnect, must follow, and the process must exit with status 0 within 5 seconds.
        process_.closeInput();
        const auto rest = process_.readRemainingLines(5s);
        ASSERT_EQ(rest.size(), 1U);
        const Json last = jsonwire::parse(rest[0]);
        EXPECT_EQ(last.value("event", ""), "disconnected");
        EXPECT_EQ(last.value("status", ""), "Disconnected");
        EXPECT_EQ(process_.waitForExit(5s), 0);
    }

    // Gives tests raw access for the pid, single reads with their own time-out, and the error
    // output.
    ChildProcess& process() { return process_; }

private:
    ChildProcess process_;
    // Count of markers sent so far in this session, feeding the unique marker names.
    int markers_ = 0;
};

Json errorReply(const std::string& id, const std::string& text) {
    // The exact shape of every refusal: error text, event "error", version 1 and the request's id,
    // with no other fields.
    return {{"error", text}, {"event", "error"}, {"protocolVersion", 1}, {"requestID", id}};
}

Json settingsJson(Json overrides = Json::object()) {
    // The ten fields the bridge reports and accepts, filled with the values a default section
    // reports as; update replaces whole top-level keys, so overrides change single fields.
    Json settings = {{"channelNum", 0},         {"hopLimit", 3},        {"modemPreset", "longFast"},
                     {"overrideDutyCycle", false}, {"overrideFrequency", 0}, {"region", "unset"},
                     {"rxBoostedGain", false},  {"txEnabled", true},    {"txPower", 0},
                     {"usePreset", true}};
    settings.update(overrides);
    return settings;
}

// The administration message inside a packet the radio received, after the
// packet's own layout has been checked.
meshtastic::AdminMessage adminSentTo(const meshtastic::ToRadio& message, std::uint32_t to, bool wantResponse) {
    // Each layout field is checked with EXPECT, so one wrong field does not stop the remaining
    // checks; the caller gets whatever the payload parsed into.
    meshtastic::AdminMessage admin;
    EXPECT_TRUE(message.has_packet());
    const auto& packet = message.packet();
    EXPECT_EQ(packet.to(), to);
    // From 0, channel 0 and hop limit 0 are expected, leaving those to the radio; the request id
    // must equal the packet's own id.
    EXPECT_EQ(packet.from(), 0U);
    EXPECT_EQ(packet.channel(), 0U);
    EXPECT_NE(packet.id(), 0U);
    EXPECT_TRUE(packet.want_ack());
    // Administration packets go out reliable with an acknowledgement requested, unlike text
    // packets, whose priority stays unset.
    EXPECT_EQ(packet.priority(), meshtastic::MeshPacket::RELIABLE);
    EXPECT_EQ(packet.hop_limit(), 0U);
    EXPECT_EQ(packet.decoded().portnum(), meshtastic::ADMIN_APP);
    EXPECT_EQ(packet.decoded().want_response(), wantResponse);
    EXPECT_EQ(packet.decoded().request_id(), packet.id());
    EXPECT_TRUE(admin.ParseFromString(packet.decoded().payload()));
    return admin;
}

Json event(const char* name, Json fields) {
    // Unsolicited events carry the event name and protocol version but no requestID.
    fields["event"] = name;
    fields["protocolVersion"] = 1;
    return fields;
}

Json nodeEvent(Json node) { return event("node", {{"node", std::move(node)}}); }

Json with(Json base, const Json& changes) {
    // A shallow merge: a nested object in `changes` replaces the one in `base` whole.
    base.update(changes);
    return base;
}

// The line the bridge writes, unasked, when the radio goes away.
constexpr const char* radioLostLine = R"({"event":"disconnected","protocolVersion":1,"status":"USB radio not connected"})";

// Processor time a process has used so far (user and system).
std::chrono::milliseconds processorTime(pid_t pid) {
    // Reads the kernel's per-process statistics file for the given pid.
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command name, which ends in the last ')': state is
    // the first of them, utime the 12th and stime the 13th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    // Counts fields from 1 and stops after the 13th or when the text runs out; only fields 12 and
    // 13 are summed.
    for (int index = 1; index <= 13 && fields >> field; ++index) {
        if (index >= 12) ticks += std::stoll(field);
    }
    // Clock ticks to milliseconds: 250 ticks at 100 ticks per second give 250 * 1000 / 100 = 2500
    // ms.
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

// ---------------------------------------------------------------- tests

TEST(BridgeService, ConnectsAndReportsTheRadiosAnswer) {
    FakeRadio radio;
    Bridge bridge;
    // Three answer messages give three events in this order; the value passed to configComplete
    // appears in none of them.
    const auto events = bridge.connect(radio, {myInfo(localNode), channelReport(0, "LongFast"), configComplete(12345)});
    expectLines(events, {event("localNode", {{"localNodeID", localNode}}),
                         event("channel", {{"channel", 0}, {"channelName", "LongFast"}}),
                         event("status", {{"status", "Connected · nodes loaded"}})});
}

// One session, one radio message at a time: the line it must produce, or
// nothing. Rows build on each other where the node table keeps state.
TEST(BridgeService, TurnsRadioTrafficIntoEvents) {
    FakeRadio radio;
    Bridge bridge;
    // One connect for the whole table; the rows below share the bridge's node table.
    bridge.connect(radio, {myInfo(localNode)});

    // The bridge scales integer latitude_i by 1e-7: 525200000 * 1e-7 = 52.52, the value the full
    // node's position must report.
    const double berlinLatitude = 525200000 * 1e-7;
    const double berlinLongitude = 134050000 * 1e-7;
    // Non-finite values are used to show that such readings are dropped rather than written into a
    // line.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    meshtastic::FromRadio bareNode;
    // Only the number is set; the expected line still carries empty names, empty hardware and a
    // signal-to-noise of 0, but no battery, voltage, position, hop count or last-seen field.
    bareNode.mutable_node_info()->set_num(5);

    meshtastic::FromRadio fullNode;
    {
        auto& info = *fullNode.mutable_node_info();
        info.set_num(0x42);
        info.mutable_user()->set_long_name("Harbour ⚓ Relay");
        info.mutable_user()->set_short_name("HR");
        info.mutable_user()->set_hw_model(meshtastic::HELTEC_V3);
        info.mutable_position()->set_latitude_i(525200000);
        info.mutable_position()->set_longitude_i(134050000);
        info.mutable_position()->set_time(1700000000);  // not consulted for a node record
        info.mutable_device_metrics()->set_battery_level(80);
        info.mutable_device_metrics()->set_voltage(4.1F);
        info.set_snr(6.5F);
        // A given last_heard becomes a fixed lastSeen instant in the expected line instead of
        // "<now>".
        info.set_last_heard(1741000000);
        // hops_away 0 set on purpose: the full node's line carries hopsAway 0, while the bare
        // node's line has no hopsAway at all.
        info.set_hops_away(0);
    }

    meshtastic::FromRadio nonFiniteNode;
    nonFiniteNode.mutable_node_info()->set_num(6);
    // Both the NaN voltage and the infinite signal-to-noise vanish from the expected line;
    // signalToNoise is missing here, whereas the bare node reports it as 0.
    nonFiniteNode.mutable_node_info()->mutable_device_metrics()->set_voltage(nan);
    nonFiniteNode.mutable_node_info()->set_snr(infinity);

    meshtastic::Config::LoRaConfig foldedLoRa;
    // LONG_SLOW and US report as longFast and unset, the same values settingsJson uses as
    // defaults; use_preset and tx_enabled stay unset and report as false.
    foldedLoRa.set_modem_preset(meshtastic::Config::LoRaConfig::LONG_SLOW);
    foldedLoRa.set_region(meshtastic::Config::LoRaConfig::US);
    foldedLoRa.set_hop_limit(7);
    foldedLoRa.set_tx_power(30);
    // A NaN override frequency is expected to report as 0.
    foldedLoRa.set_override_frequency(nan);

    meshtastic::FromRadio deviceSection;
    // An empty device section: a configuration section other than LoRa produces no line.
    deviceSection.mutable_config()->mutable_device();

    meshtastic::FromRadio rebootedFalse;
    // Even with the flag false, a rebooted message yields the "Radio restarted" status.
    rebootedFalse.set_rebooted(false);

    auto text = packetFrom(0x99, meshtastic::TEXT_MESSAGE_APP, "Grüß dich");
    // Channel 1 and packet id 77 must reach the line as channel and packetID; the expected
    // recipient is 0xFFFFFFFF.
    text.set_channel(1);
    text.set_id(77);
    // A text whose sender is the local node is still reported as a message with isOutgoing false,
    // even with empty text.
    auto textFromLocal = packetFrom(localNode, meshtastic::TEXT_MESSAGE_APP, "");
    textFromLocal.set_to(0x99);
    auto encrypted = packetFrom(0x99, meshtastic::TEXT_MESSAGE_APP, "hi");
    // With an encrypted payload the packet must produce no line.
    encrypted.set_encrypted("\x01\x02");

    meshtastic::Position latitudeOnly;
    // A position with a latitude but no longitude produces no line.
    latitudeOnly.set_latitude_i(1);
    meshtastic::Position equator;
    // Zeros set explicitly still report as 0; this position's own time is used as its timestamp,
    // unlike the full node record, whose position is stamped "<now>".
    equator.set_latitude_i(0);
    equator.set_longitude_i(-1);
    equator.set_altitude(0);
    equator.set_time(1700000100);
    // Longitude -1 scales to -1e-7 in the expected line.
    auto positionPacket = packetFrom(0x77, meshtastic::POSITION_APP, equator.SerializeAsString());
    positionPacket.set_rx_snr(-3.25F);
    auto positionNoSnr = positionPacket;
    // A copy with a NaN signal-to-noise, used near the end where the entry must lose its
    // signalToNoise field.
    positionNoSnr.set_rx_snr(nan);

    meshtastic::User user;
    user.set_long_name("Bike");
    user.set_short_name("BK");
    // A hardware value the enumeration does not name is reported as "UNRECOGNIZED(300)".
    user.set_hw_model(static_cast<meshtastic::HardwareModel>(300));

    meshtastic::Telemetry voltageOnly;
    voltageOnly.mutable_device_metrics()->set_voltage(4.1F);
    meshtastic::Telemetry batteryOnly;
    // Battery level 0 is reported, not treated as absent.
    batteryOnly.mutable_device_metrics()->set_battery_level(0);
    meshtastic::Telemetry nanVoltage;
    nanVoltage.mutable_device_metrics()->set_voltage(nan);
    meshtastic::Telemetry environment;
    // Environment telemetry must leave the node entry untouched and produce no line.
    environment.set_environment_metrics(std::string("\x0d\x00\x00\xa0\x41", 5));

    meshtastic::FromRadio replacement;
    // A fresh node record with only a number and a signal-to-noise; the expected line drops
    // everything the entry gathered from packets.
    replacement.mutable_node_info()->set_num(0x77);
    replacement.mutable_node_info()->set_snr(1.5F);

    // Shared by the rows that build the entry for node 0x77 from packets.
    const Json equatorPosition = {{"altitude", 0},          {"id", "<uuid>"},
                                  {"latitude", 0.0},        {"longitude", -1 * 1e-7},
                                  {"nodeNumber", 0x77},     {"timestamp", "2023-11-14T22:15:00Z"}};
    // The entry for 0x77 after the user row; later telemetry rows extend this with `with`.
    const Json bikeNode = {{"number", 0x77},           {"longName", "Bike"},
                           {"shortName", "BK"},        {"hardware", "UNRECOGNIZED(300)"},
                           {"position", equatorPosition}, {"signalToNoise", -3.25},
                           {"lastSeen", "<now>"}};

    // A row: its label for the trace, the message the radio sends, and the single line expected,
    // or nullopt when no line may appear before the marker.
    struct Case {
        const char* what;
        meshtastic::FromRadio message;
        std::optional<Json> line;
    };
    // Order matters from the position row on: node 0x77 is created by a position, then named by a
    // user packet, then given telemetry, each row expecting the entry as the rows before left it.
    const std::vector<Case> cases = {
        {"empty message", meshtastic::FromRadio{}, std::nullopt},
        {"node without anything",
         bareNode,
         nodeEvent({{"number", 5}, {"longName", ""}, {"shortName", ""}, {"hardware", ""}, {"signalToNoise", 0}})},
        {"node with everything",
         fullNode,
         nodeEvent({{"number", 0x42},
                    {"longName", "Harbour ⚓ Relay"},
                    {"shortName", "HR"},
                    {"hardware", "heltecV3"},
                    {"batteryLevel", 80},
                    {"voltage", 4.1},
                    {"signalToNoise", 6.5},
                    {"hopsAway", 0},
                    {"lastSeen", "2025-03-03T11:06:40Z"},
                    {"position",
                     {{"id", "<uuid>"},
                      {"nodeNumber", 0x42},
                      {"latitude", berlinLatitude},
                      {"longitude", berlinLongitude},
                      {"timestamp", "<now>"}}}})},
        {"node with non-finite voltage and signal-to-noise",
         nonFiniteNode,
         nodeEvent({{"number", 6}, {"longName", ""}, {"shortName", ""}, {"hardware", ""}})},
        {"LoRa section with presets and regions the bridge folds",
         loraReport(foldedLoRa),
         event("radioSettings", {{"settings", settingsJson({{"hopLimit", 7},
                                                            {"txEnabled", false},
                                                            {"txPower", 30},
                                                            {"usePreset", false}})}})},
        {"other configuration section", deviceSection, std::nullopt},
        {"configuration complete", configComplete(1),
         event("status", {{"status", "Connected · nodes loaded"}})},
        {"restarted, flag false", rebootedFalse, event("status", {{"status", "Radio restarted"}})},
        {"channel without settings", channelReport(2, std::nullopt),
         event("channel", {{"channel", 2}, {"channelName", ""}})},
        {"channel with a negative index", channelReport(-1, "bad"), std::nullopt},
        {"text message",
         received(text),
         event("message", {{"message",
                            {{"id", "<uuid>"}, {"packetID", 77}, {"sender", 0x99}, {"recipient", 0xFFFFFFFF},
                             {"channel", 1}, {"text", "Grüß dich"}, {"timestamp", "<now>"},
                             {"isOutgoing", false}}}})},
        {"empty text from the local node itself",
         received(textFromLocal),
         event("message", {{"message",
                            {{"id", "<uuid>"}, {"packetID", 0x5150}, {"sender", localNode}, {"recipient", 0x99},
                             {"channel", 0}, {"text", ""}, {"timestamp", "<now>"}, {"isOutgoing", false}}}})},
        {"text that is not UTF-8", received(packetFrom(0x99, meshtastic::TEXT_MESSAGE_APP, "\xC3\x28")),
         std::nullopt},
        {"encrypted packet", received(encrypted), std::nullopt},
        {"port the bridge does not read", received(packetFrom(0x99, meshtastic::ROUTING_APP, "")), std::nullopt},
        {"position payload that does not decode", received(packetFrom(0x77, meshtastic::POSITION_APP, "\xff")),
         std::nullopt},
        {"position with latitude only", received(0x77, meshtastic::POSITION_APP, latitudeOnly), std::nullopt},
        {"position of a node not yet known, stamped with its time",
         received(positionPacket),
         nodeEvent({{"number", 0x77}, {"longName", ""}, {"shortName", ""}, {"hardware", ""},
                    {"position", equatorPosition}, {"signalToNoise", -3.25}, {"lastSeen", "<now>"}})},
        {"user whose name is not UTF-8",
         received(packetFrom(0x77, meshtastic::NODEINFO_APP, std::string("\x12\x02\xC3\x28", 4))), std::nullopt},
        {"user of that node, unknown hardware model", received(0x77, meshtastic::NODEINFO_APP, user),
         nodeEvent(bikeNode)},
        {"telemetry with voltage only keeps the rest",
         received(0x77, meshtastic::TELEMETRY_APP, voltageOnly),
         nodeEvent(with(bikeNode, {{"voltage", 4.1}}))},
        {"telemetry with a battery level of 0",
         received(0x77, meshtastic::TELEMETRY_APP, batteryOnly),
         nodeEvent(with(bikeNode, {{"voltage", 4.1}, {"batteryLevel", 0}}))},
        {"telemetry with a non-finite voltage keeps the last one",
         received(0x77, meshtastic::TELEMETRY_APP, nanVoltage),
         nodeEvent(with(bikeNode, {{"voltage", 4.1}, {"batteryLevel", 0}}))},
        {"environment telemetry", received(0x77, meshtastic::TELEMETRY_APP, environment), std::nullopt},
        {"position with a non-finite signal-to-noise",
         received(positionNoSnr),
         [&] {
             // A non-finite signal-to-noise removes the stored value, whereas a non-finite voltage
             // keeps the last one.
             Json node = with(bikeNode, {{"voltage", 4.1}, {"batteryLevel", 0}});
             node.erase("signalToNoise");
             return nodeEvent(node);
         }()},
        {"the radio's node record replaces the entry whole",
         replacement,
         nodeEvent({{"number", 0x77}, {"longName", ""}, {"shortName", ""}, {"hardware", ""},
                    {"signalToNoise", 1.5}})},
    };

    // Each row sends its message and then waits for the marker, so a missing line, an extra line
    // or a line belonging to another row shows up in this row's comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        radio.writeFrame(c.message);
        std::vector<Json> expected;
        if (c.line) expected.push_back(*c.line);
        expectLines(bridge.linesUntilMarker(radio), expected);
    }

    // The node table outlives a disconnect and a new connection.
    bridge.replyTo(bridge.request({{"command", "disconnect"}}));
    bridge.connect(radio, {myInfo(localNode)});
    // A user packet for node 0x42, known from the full node record: the expected line keeps that
    // record's battery level and position, showing that the entry survived and was merged.
    radio.writeFrame(received(0x42, meshtastic::NODEINFO_APP, user));
    auto lines = bridge.linesUntilMarker(radio);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0]["node"]["number"], 0x42);
    EXPECT_EQ(lines[0]["node"]["longName"], "Bike");
    EXPECT_EQ(lines[0]["node"]["batteryLevel"], 80);
    EXPECT_TRUE(lines[0]["node"].contains("position"));
    // Nothing of the whole session may reach the bridge's error output.
    EXPECT_EQ(bridge.process().errorOutput(), "");
}

TEST(BridgeService, SendsTextPackets) {
    FakeRadio radio;
    Bridge bridge;
    bridge.connect(radio, {myInfo(localNode)});

    struct Case {
        const char* what;
        Json request;
        std::uint32_t to;
        std::uint32_t channel;
        bool wantAck;
    };
    // 233 bytes is the longest text accepted; the refusal test shows that 234 is refused.
    const std::string longest(233, 'x');
    // An acknowledgement is requested only when a recipient is given, even when that recipient is
    // the broadcast address.
    const std::vector<Case> cases = {
        {"broadcast", {{"text", "hi"}}, 0xFFFFFFFF, 0, false},
        {"direct, on channel 2", {{"text", "hi"}, {"recipient", 42}, {"channel", 2}}, 42, 2, true},
        {"broadcast address given", {{"text", "hi"}, {"recipient", 0xFFFFFFFF}}, 0xFFFFFFFF, 0, true},
        {"only a space", {{"text", " "}}, 0xFFFFFFFF, 0, false},
        {"as long as a packet carries", {{"text", longest}}, 0xFFFFFFFF, 0, false},
    };
    // Taken by copy because the command field is added to each request.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        c.request["command"] = "sendText";
        const auto id = bridge.request(c.request);
        // The packet is read from the radio before waiting for the reply, and the reply's packetID
        // must equal the id the radio received.
        const auto sent = radio.readToRadio();
        const auto reply = bridge.replyTo(id);

        ASSERT_TRUE(sent.has_packet());
        const auto& packet = sent.packet();
        EXPECT_EQ(packet.to(), c.to);
        EXPECT_EQ(packet.channel(), c.channel);
        EXPECT_EQ(packet.want_ack(), c.wantAck);
        EXPECT_EQ(packet.from(), 0U);
        EXPECT_EQ(packet.hop_limit(), 0U);
        // Text packets leave priority unset, while administration packets go out reliable.
        EXPECT_EQ(packet.priority(), meshtastic::MeshPacket::UNSET);
        EXPECT_EQ(packet.decoded().portnum(), meshtastic::TEXT_MESSAGE_APP);
        EXPECT_EQ(packet.decoded().payload(), c.request["text"].get<std::string>());
        EXPECT_FALSE(packet.decoded().want_response());
        EXPECT_NE(packet.id(), 0U);
        EXPECT_EQ(packet.decoded().request_id(), packet.id());
        EXPECT_EQ(reply, (Json{{"event", "sent"}, {"packetID", packet.id()}, {"protocolVersion", 1},
                               {"requestID", id}}));
    }
}

// Requests the service refuses: one error reply each, and nothing reaches the radio.
TEST(BridgeService, RefusesRequestsWithoutTouchingTheRadio) {
    FakeRadio radio;
    Bridge bridge;

    struct Case {
        const char* what;
        Json request;
        std::string error;
    };
    // Before any connect: without a reported local node, both settings commands are refused, and a
    // connect with no port fails.
    const std::vector<Case> beforeConnect = {
        {"read settings before the local node is known", {{"command", "readRadioSettings"}},
         "The radio has not reported its local node yet."},
        {"apply settings before the local node is known",
         {{"command", "applyRadioSettings"}, {"settings", settingsJson()}},
         "The radio has not reported its local node yet."},
        {"connect without a port", {{"command", "connect"}}, "No supported Meshtastic USB radio was found."},
    };
    for (const auto& c : beforeConnect) {
        SCOPED_TRACE(c.what);
        const auto id = bridge.request(c.request);
        EXPECT_EQ(bridge.replyTo(id), errorReply(id, c.error));
    }

    // From here the radio has reported its local node, so the refusals below are about the
    // requests themselves.
    bridge.connect(radio, {myInfo(localNode)});
    const std::vector<Case> connected = {
        {"another protocol version",
         {{"protocolVersion", 2}, {"command", "sendText"}, {"text", "hi"}},
         "Unsupported protocol version 2. This bridge supports version 1."},
        {"no text", {{"command", "sendText"}}, "Message text is empty."},
        {"empty text", {{"command", "sendText"}, {"text", ""}}, "Message text is empty."},
        {"text longer than one packet carries",
         {{"command", "sendText"}, {"text", std::string(234, 'x')}},
         "Message text is too long: 234 bytes, but one mesh packet carries at most 233."},
        {"multi-byte text longer than one packet carries",
         {{"command", "sendText"}, {"text", [] { std::string s; for (int i = 0; i < 117; ++i) s += "é"; return s; }()}},
         "Message text is too long: 234 bytes, but one mesh packet carries at most 233."},
        {"apply without settings", {{"command", "applyRadioSettings"}}, "Radio settings are missing."},
    };
    for (const auto& c : connected) {
        SCOPED_TRACE(c.what);
        const auto id = bridge.request(c.request);
        EXPECT_EQ(bridge.replyTo(id), errorReply(id, c.error));
    }
    // None of the refused requests may write anything to the radio within 200 ms.
    EXPECT_TRUE(radio.staysQuiet(200ms));

    // The local node stays known after a disconnect, so the failure is now the link's.
    const auto disconnect = bridge.request({{"command", "disconnect"}});
    EXPECT_EQ(bridge.replyTo(disconnect), (Json{{"event", "disconnected"}, {"protocolVersion", 1},
                                                {"requestID", disconnect}, {"status", "Disconnected"}}));
    for (const char* command : {"readRadioSettings", "sendText"}) {
        SCOPED_TRACE(command);
        // The extra text field is sent to both commands; readRadioSettings is refused the same
        // way.
        const auto id = bridge.request({{"command", command}, {"text", "hi"}});
        EXPECT_EQ(bridge.replyTo(id), errorReply(id, "The Meshtastic radio is not connected."));
    }
}

// Reading and applying settings: the packets' layout, the passkey taken only
// from the base radio, and applied settings built on the section the radio
// last reported.
TEST(BridgeService, ReadsAndAppliesRadioSettings) {
    FakeRadio radio;
    Bridge bridge;
    // A LoRa report in the answer gives a radioSettings event right after the localNode event.
    const auto events = bridge.connect(radio, {myInfo(localNode), loraReport(fullLoRa())});
    expectLines(events, {event("localNode", {{"localNodeID", localNode}}),
                         event("radioSettings", {{"settings", {{"channelNum", 4},
                                                               {"hopLimit", 5},
                                                               {"modemPreset", "mediumFast"},
                                                               {"overrideDutyCycle", true},
                                                               {"overrideFrequency", 869.525},
                                                               {"region", "eu868"},
                                                               {"rxBoostedGain", true},
                                                               {"txEnabled", true},
                                                               {"txPower", -3},
                                                               {"usePreset", true}}}})});

    const auto read = bridge.request({{"command", "readRadioSettings"}});
    // The read asks the local node for its LoRa section with a response wanted; no passkey is
    // known yet, so none is sent.
    auto admin = adminSentTo(radio.readToRadio(), localNode, true);
    EXPECT_EQ(admin.get_config_request(), meshtastic::AdminMessage::LORA_CONFIG);
    EXPECT_EQ(admin.session_passkey(), "");
    // The reply to a read is only a status; the settings arrive later as an unsolicited event.
    EXPECT_EQ(bridge.replyTo(read), (Json{{"event", "status"}, {"protocolVersion", 1}, {"requestID", read},
                                          {"status", "Reading radio settings"}}));

    // Another node of the mesh can neither plant a passkey nor report settings.
    auto foreign = fullLoRa();
    foreign.set_region(meshtastic::Config::LoRaConfig::UNSET);
    // An answer from node 0x666 carries a key and a section whose region differs; it must produce
    // no line, and the key is not the one the later apply sends.
    radio.writeFrame(adminAnswer(0x666, "foreign key", foreign));
    expectLines(bridge.linesUntilMarker(radio), {});

    // The base radio's answer: a new section and a passkey.
    auto answered = fullLoRa();
    // SHORT_TURBO reports as longFast, the default in settingsJson, while the frequency offset and
    // ignore list never appear in the report but must come back in the written section.
    answered.set_modem_preset(meshtastic::Config::LoRaConfig::SHORT_TURBO);
    answered.set_frequency_offset(0.75F);
    answered.clear_ignore_incoming();
    answered.add_ignore_incoming(0x0C0DE);
    radio.writeFrame(adminAnswer(localNode, "radio key", answered));
    expectLines(bridge.linesUntilMarker(radio),
                {event("radioSettings", {{"settings", with(settingsJson(), {{"channelNum", 4},
                                                                            {"hopLimit", 5},
                                                                            {"overrideDutyCycle", true},
                                                                            {"overrideFrequency", 869.525},
                                                                            {"region", "eu868"},
                                                                            {"rxBoostedGain", true},
                                                                            {"txPower", -3}})}})});
    // An empty passkey from the radio itself leaves the stored one in place.
    radio.writeFrame(adminAnswer(0, "", std::nullopt));
    expectLines(bridge.linesUntilMarker(radio), {});

    const Json wanted = settingsJson({{"region", "eu868"}, {"modemPreset", "longModerate"}, {"hopLimit", 4},
                                      {"channelNum", 9}, {"txPower", 14}, {"rxBoostedGain", true},
                                      {"overrideFrequency", 869.5}, {"usePreset", true}});
    const auto apply = bridge.request({{"command", "applyRadioSettings"}, {"settings", wanted}});
    // The apply goes to the local node without a response wanted.
    admin = adminSentTo(radio.readToRadio(), localNode, false);
    // The reply echoes the requested settings in full.
    EXPECT_EQ(bridge.replyTo(apply), (Json{{"event", "radioSettings"}, {"protocolVersion", 1},
                                           {"requestID", apply}, {"settings", wanted}}));
    EXPECT_EQ(admin.session_passkey(), "radio key");
    ASSERT_TRUE(admin.has_set_config());
    ASSERT_TRUE(admin.set_config().has_lora());

    auto expected = answered;  // what the radio reported, with the ten fields of the request
    expected.set_use_preset(true);
    expected.set_region(meshtastic::Config::LoRaConfig::EU_868);
    expected.set_modem_preset(meshtastic::Config::LoRaConfig::LONG_MODERATE);
    expected.set_hop_limit(4);
    expected.set_channel_num(9);
    expected.set_tx_enabled(true);
    expected.set_tx_power(14);
    expected.set_sx126x_rx_boosted_gain(true);
    // The request's overrideDutyCycle is false, taken from settingsJson, so it overwrites the true
    // that fullLoRa set.
    expected.set_override_duty_cycle(false);
    expected.set_override_frequency(869.5F);
    // Sections are compared as serialized bytes so every field counts, including the ignore list
    // and frequency offset; the debug text of the sent section is printed on failure.
    EXPECT_EQ(admin.set_config().lora().SerializeAsString(), expected.SerializeAsString())
        << admin.set_config().lora().DebugString();

    // Nothing else goes out: no edit session around the change.
    EXPECT_TRUE(radio.staysQuiet(200ms));

    // A second read carries the passkey stored from the base radio's answer.
    const auto again = bridge.request({{"command", "readRadioSettings"}});
    EXPECT_EQ(adminSentTo(radio.readToRadio(), localNode, true).session_passkey(), "radio key");
    bridge.replyTo(again);
}

// Without a reported LoRa section, applied settings start from the defaults.
TEST(BridgeService, AppliesSettingsOverDefaultsWhenTheRadioReportedNone) {
    FakeRadio radio;
    Bridge bridge;
    bridge.connect(radio, {myInfo(0)});  // node number 0 is a node number like any other

    // Region unset and preset shortFast over a radio that reported no section.
    const Json wanted = settingsJson({{"region", "unset"}, {"modemPreset", "shortFast"}, {"hopLimit", 3}});
    const auto apply = bridge.request({{"command", "applyRadioSettings"}, {"settings", wanted}});
    const auto admin = adminSentTo(radio.readToRadio(), 0, false);
    bridge.replyTo(apply);

    // Only the four fields differing from the protocol defaults are set; the other six requested
    // values equal those defaults, so the bytes match only when nothing else was filled in.
    meshtastic::Config::LoRaConfig expected;
    expected.set_use_preset(true);
    expected.set_modem_preset(meshtastic::Config::LoRaConfig::SHORT_FAST);
    expected.set_hop_limit(3);
    expected.set_tx_enabled(true);
    EXPECT_EQ(admin.set_config().lora().SerializeAsString(), expected.SerializeAsString())
        << admin.set_config().lora().DebugString();
}

TEST(BridgeService, ReportsARadioThatNeverAnswers) {
    FakeRadio radio;
    Bridge bridge;
    const auto id = bridge.request({{"command", "connect"}, {"port", radio.path()}});
    // The configuration request is consumed and answered only with text that is no frame.
    radio.readToRadio();
    radio.write("booting…\r\n");
    // A longer wait than the default 5 seconds, since the reply comes only after the bridge gives
    // up on the radio.
    EXPECT_EQ(bridge.replyTo(id, 12s), errorReply(id, "The selected device did not answer as a Meshtastic radio."));
}

// A radio that stays attached but no longer reads: once the line holds all it
// can, the send that waits for room fails after the link's drain time-out
// instead of holding the bridge, the link is closed and reported lost, and the
// bridge goes on answering and ends at the end of its input.
TEST(BridgeService, ReportsARadioThatStopsReading) {
    FakeRadio radio;
    Bridge bridge;
    bridge.connect(radio, {myInfo(localNode)});

    const std::string longest(233, 'x');
    Json failure;
    std::string failedID;
    std::vector<Json> events;
    // Up to 2000 texts of the full 233 bytes while the radio reads nothing, stopping at the first
    // reply other than "sent"; events from all sends are collected together.
    for (int sends = 0; sends < 2000 && failure.empty(); ++sends) {
        const auto id = bridge.request({{"command", "sendText"}, {"text", longest}});
        // 10 seconds per reply leaves room for the link's drain time-out.
        Json reply = bridge.replyTo(id, events, 10s);
        if (reply.value("event", "") != "sent") {
            failure = std::move(reply);
            failedID = id;
        }
    }
    // The expected text is the system's message for a write that would block.
    EXPECT_EQ(failure, errorReply(failedID, "Resource temporarily unavailable"));
    // The link gave up on the radio, so the application learns that it is gone.
    EXPECT_EQ(events, std::vector<Json>{jsonwire::parse(radioLostLine)});

    const auto next = bridge.request({{"command", "sendText"}, {"text", "hi"}});
    // After the loss, sending is refused as for a radio never connected.
    EXPECT_EQ(bridge.replyTo(next), errorReply(next, "The Meshtastic radio is not connected."));

    bridge.expectEndOfInputAlone();
    EXPECT_EQ(bridge.process().errorOutput(), "");
}

// An unplugged radio is reported with one line of its own; the bridge does not
// spin on the hung-up port, refuses what needs the radio until the next
// connect, and ends normally.
TEST(BridgeService, ReportsARadioThatGoesAwayOnce) {
    FakeRadio radio;
    Bridge bridge;
    bridge.connect(radio, {myInfo(localNode)});

    radio.unplug();
    // Unplugging must yield exactly the radio-lost line, with no requestID.
    EXPECT_EQ(bridge.process().readLine(5s), radioLostLine);

    const auto usedBefore = processorTime(bridge.process().pid());
    const auto quiet = 500ms;
    // For 500 ms no line may come; the bridge's processor time over that span must stay under a
    // quarter of it, 125 ms.
    EXPECT_EQ(bridge.process().readLine(quiet), std::nullopt);
    EXPECT_LT(processorTime(bridge.process().pid()) - usedBefore, quiet / 4) << "the bridge spins";

    for (const char* command : {"sendText", "readRadioSettings"}) {
        SCOPED_TRACE(command);
        const auto id = bridge.request({{"command", command}, {"text", "anyone?"}});
        EXPECT_EQ(bridge.replyTo(id), errorReply(id, "The Meshtastic radio is not connected."));
    }

    // A new fake radio on another pseudo-terminal; after a fresh connect, sending works again.
    FakeRadio replugged;
    bridge.connect(replugged, {myInfo(localNode)});
    const auto sent = bridge.request({{"command", "sendText"}, {"text", "back"}});
    EXPECT_EQ(replugged.readToRadio().packet().decoded().payload(), "back");
    EXPECT_EQ(bridge.replyTo(sent).value("event", ""), "sent");

    bridge.expectEndOfInputAlone();
}

// A link closed on request, replaced by a newer connect, or still waiting for
// the radio's first answer is not reported as lost when its radio goes away.
TEST(BridgeService, ReportsNoLossForALinkClosedOnPurpose) {
    Bridge bridge;
    // True when no line arrives within 300 ms.
    const auto staysQuiet = [&bridge] { return bridge.process().readLine(300ms) == std::nullopt; };

    FakeRadio disconnected;
    bridge.connect(disconnected, {myInfo(localNode)});
    bridge.replyTo(bridge.request({{"command", "disconnect"}}));
    disconnected.unplug();
    EXPECT_TRUE(staysQuiet()) << "after a disconnect";

    FakeRadio replaced;
    FakeRadio current;
    // Two connects in a row: the first link is replaced, so unplugging its radio must stay silent.
    bridge.connect(replaced, {myInfo(localNode)});
    bridge.connect(current, {myInfo(localNode)});
    replaced.unplug();
    EXPECT_TRUE(staysQuiet()) << "after a newer connect";

    // The connect fails by itself; no line besides its reply.
    FakeRadio answersNever;
    const auto connect = bridge.request({{"command", "connect"}, {"port", answersNever.path()}});
    // The configuration request is consumed but never answered before the radio disappears; the
    // connect's reply is its only line.
    answersNever.readToRadio();
    answersNever.unplug();
    EXPECT_EQ(bridge.replyTo(connect), errorReply(connect, "The Meshtastic radio is not connected."));
    EXPECT_TRUE(staysQuiet()) << "after a failed connect";

    // The end of input disconnects the current radio with its reply alone.
    bridge.connect(current, {myInfo(localNode)});
    bridge.expectEndOfInputAlone();
}

// A region or preset the protocol cannot name reads as the value it folds to;
// applying settings that repeat that value keeps the radio's own, and a
// different value is written as asked.
TEST(BridgeService, KeepsARegionAndPresetTheSettingsCannotName) {
    FakeRadio radio;
    Bridge bridge;
    // US and SHORT_TURBO, which report as unset and longFast.
    meshtastic::Config::LoRaConfig american;
    american.set_use_preset(true);
    american.set_region(meshtastic::Config::LoRaConfig::US);
    american.set_modem_preset(meshtastic::Config::LoRaConfig::SHORT_TURBO);
    american.set_hop_limit(3);
    american.set_tx_enabled(true);
    const auto events = bridge.connect(radio, {myInfo(localNode), loraReport(american)});
    const Json reported = settingsJson();  // region unset, preset longFast
    expectLines(events, {event("localNode", {{"localNodeID", localNode}}),
                         event("radioSettings", {{"settings", reported}})});

    struct Case {
        const char* what;
        Json changes;
        int region;
        int preset;
    };
    // Each row changes one value over the reported settings: with only the hop limit changed,
    // region and preset stay the radio's own; a named region or preset is written as asked, and
    // the other keeps the radio's value.
    const std::vector<Case> cases = {
        {"only the hop limit", {{"hopLimit", 5}}, meshtastic::Config::LoRaConfig::US,
         meshtastic::Config::LoRaConfig::SHORT_TURBO},
        {"region eu868", {{"region", "eu868"}}, meshtastic::Config::LoRaConfig::EU_868,
         meshtastic::Config::LoRaConfig::SHORT_TURBO},
        {"preset mediumFast", {{"modemPreset", "mediumFast"}}, meshtastic::Config::LoRaConfig::US,
         meshtastic::Config::LoRaConfig::MEDIUM_FAST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the reported settings, not from the previous row's request.
        const Json wanted = with(reported, c.changes);
        const auto apply = bridge.request({{"command", "applyRadioSettings"}, {"settings", wanted}});
        const auto lora = adminSentTo(radio.readToRadio(), localNode, false).set_config().lora();
        EXPECT_EQ(bridge.replyTo(apply).at("settings"), wanted);
        EXPECT_EQ(lora.region(), c.region);
        EXPECT_EQ(lora.modem_preset(), c.preset);
        // The hop limit always follows the request, whichever row it is.
        EXPECT_EQ(lora.hop_limit(), wanted.at("hopLimit").get<std::uint32_t>());
    }
}

}  // namespace
