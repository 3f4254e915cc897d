/*
 * Pins down the JSON coding of MeshPosition and MeshMessage. toJson writes keys in sorted order,
 * and encodeLine writes them on one line. fromJson throws DecodeError for missing, null, mistyped
 * or out-of-range values. Equality covers every field, the random id included. Positions also
 * round-trip through a second instant form, seconds since the reference date, when
 * InstantCoding::secondsSinceReferenceDate is passed to both toJson and fromJson.
 */
#include "core/MeshMessage.h"
#include "core/MeshPosition.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace valdrun::core;
using jsonwire::DecodeError;
using jsonwire::Json;
using jsonwire::Uuid;

namespace {

const Uuid positionID = *Uuid::parse("6F1C2A7E-0B8D-4C39-9E21-5A4D3B2C1F00");
const Uuid messageID = *Uuid::parse("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
const auto at0930 = *jsonwire::parseIso8601("2025-03-01T09:30:00Z");

MeshPosition samplePosition(std::optional<std::int32_t> altitude) {
    // Node 0x1234ABCD appears in the JSON as its decimal value 305441741.
    return MeshPosition(positionID, 0x1234ABCD, 52.520008, 13.404954, altitude, at0930);
}

MeshMessage sampleMessage() {
    // A broadcast, incoming message on channel 0; the slash and the umlauts in the text test
    // escaping, which writes the slash as \/ and keeps the other characters as raw UTF-8.
    return MeshMessage(messageID, 987654321, 0x1234ABCD, broadcastNodeNumber, 0, "Hallo / Grüße", at0930, false);
}

}  // namespace

TEST(MeshPositionCoding, WritesSortedKeysAndLeavesOutAbsentAltitude) {
    EXPECT_EQ(jsonwire::encodeLine(samplePosition(std::nullopt).toJson()),
              R"({"id":"6F1C2A7E-0B8D-4C39-9E21-5A4D3B2C1F00","latitude":52.520008,"longitude":13.404954,)"
              R"("nodeNumber":305441741,"timestamp":"2025-03-01T09:30:00Z"})");
    // Zero is a reported altitude, not an absent one.
    EXPECT_EQ(samplePosition(0).toJson().at("altitude"), 0);
}

TEST(MeshPositionCoding, RoundTripsInBothInstantForms) {
    // Absent, zero and negative altitudes must each round-trip; zero must not turn into absent.
    for (const auto altitude : {std::optional<std::int32_t>{}, std::optional<std::int32_t>{0},
                                std::optional<std::int32_t>{-12}}) {
        const auto position = samplePosition(altitude);
        EXPECT_EQ(MeshPosition::fromJson(jsonwire::parse(*jsonwire::encodeLine(position.toJson()))), position);
        const auto seconds = position.toJson(InstantCoding::secondsSinceReferenceDate);
        // 762514200 is 09:30 UTC on 2025-03-01 counted in seconds from 2001-01-01: 8,825 days of
        // 86,400 seconds, plus 34,200 seconds, written as a number instead of an ISO string.
        EXPECT_DOUBLE_EQ(seconds.at("timestamp").get<double>(), 762514200.0);
        EXPECT_EQ(MeshPosition::fromJson(seconds, InstantCoding::secondsSinceReferenceDate), position);
    }
}

TEST(MeshPositionCoding, RejectsMissingNullAndOutOfRangeValues) {
    const Json valid = samplePosition(5).toJson();
    const auto with = [&](const char* key, Json value) {
        Json changed = valid;
        changed[key] = std::move(value);
        return changed;
    };
    Json withoutID = valid;
    withoutID.erase("id");
    // 2147483648 is one past the int32 maximum, -1 lies below any node number, the timestamp lacks
    // ISO 8601's T and Z, and a bare array is not an object.
    for (const Json& bad : {withoutID, with("latitude", nullptr), with("altitude", 2147483648LL),
                            with("nodeNumber", -1), with("timestamp", "2025-03-01 09:30:00"),
                            with("id", "not-a-uuid"), Json::array()}) {
        EXPECT_THROW(MeshPosition::fromJson(bad), DecodeError) << bad.dump();
    }
    // Null for the optional key means absent; undeclared keys are ignored.
    EXPECT_EQ(MeshPosition::fromJson(with("altitude", nullptr)), samplePosition(std::nullopt));
    EXPECT_EQ(MeshPosition::fromJson(with("extra", true)), samplePosition(5));
}

TEST(MeshPositionEquality, IdentifierTakesPart) {
    const auto position = samplePosition(std::nullopt);
    // Equal in every field but a new random id.
    const MeshPosition sameExceptID(Uuid::random(), position.nodeNumber(), position.latitude(), position.longitude(),
                                    position.altitude(), position.timestamp());
    EXPECT_NE(position, sameExceptID);
    EXPECT_NE(samplePosition(std::nullopt), samplePosition(0));
}

TEST(MeshMessageCoding, RoundTripsWithEveryKeyWritten) {
    const auto message = sampleMessage();
    const auto line = jsonwire::encodeLine(message.toJson());
    ASSERT_TRUE(line);
    EXPECT_EQ(*line,
              R"({"channel":0,"id":"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9","isOutgoing":false,"packetID":987654321,)"
              R"("recipient":4294967295,"sender":305441741,"text":"Hallo \/ Grüße","timestamp":"2025-03-01T09:30:00Z"})");
    EXPECT_EQ(MeshMessage::fromJson(jsonwire::parse(*line)), message);
}

TEST(MeshMessageCoding, EveryKeyIsRequired) {
    const Json valid = sampleMessage().toJson();
    // Removing each key in turn, or setting it to null, must both fail; no message key is optional
    // as a position's altitude is.
    for (const auto& [key, value] : valid.items()) {
        Json missing = valid;
        missing.erase(key);
        EXPECT_THROW(MeshMessage::fromJson(missing), DecodeError) << key;
        Json null = valid;
        null[key] = nullptr;
        EXPECT_THROW(MeshMessage::fromJson(null), DecodeError) << key;
    }
    Json fractional = valid;
    // packetID must be an integer: a fraction is rejected, not truncated.
    fractional["packetID"] = 1.5;
    EXPECT_THROW(MeshMessage::fromJson(fractional), DecodeError);
}

TEST(MeshMessageEquality, EveryFieldTakesPart) {
    const auto message = sampleMessage();
    const MeshMessage outgoing(message.id(), message.packetID(), message.sender(), message.recipient(),
                               message.channel(), message.text(), message.timestamp(), true);
    const MeshMessage later(message.id(), message.packetID(), message.sender(), message.recipient(), message.channel(),
                            message.text(), message.timestamp() + std::chrono::seconds(1), false);
    EXPECT_EQ(message, sampleMessage());
    EXPECT_NE(message, outgoing);
    EXPECT_NE(message, later);
}
