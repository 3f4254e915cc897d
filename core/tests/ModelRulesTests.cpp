// The application model's rules that need no platform: texts of the
// connection and the guard, channel names, repeated packets, the stored
// settings and which failed saves the user is told of.

#include "core/ConnectionStatusTexts.h"
#include "core/GuardStatusTexts.h"
#include "core/MeshChannelNames.h"
#include "core/MeshMessage.h"
#include "core/SaveFailureNotice.h"
#include "core/StoredModelSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace valdrun::core;
using namespace std::chrono_literals;

// Maps each ConnectionFailure to a short status and a longer detail. The caller's description
// shows through for other, while noRadio and requestTimedOut give details of their own. The three
// reply and other failures share the status "USB connection failed".
TEST(ConnectionTexts, FailureTextsByKind) {
    struct Case {
        ConnectionFailure failure;
        std::string description, status, detail;
    };
    const std::string missing =
        "Corvane Tarnwick is not installed. Install the separate GPL bridge to use Meshtastic features.";
    const Case cases[] = {
        {ConnectionFailure::noRadio, "No Meshtastic USB radio was found.", "USB radio not connected",
         "The selected USB radio is no longer available."},
        {ConnectionFailure::bridgeMissing, missing, "Tarnwick not installed", missing},
        {ConnectionFailure::bridgeStopped, "Corvane Tarnwick stopped unexpectedly.", "Tarnwick stopped",
         "Corvane Tarnwick stopped unexpectedly."},
        {ConnectionFailure::requestTimedOut, "Corvane Tarnwick did not answer in time.", "Radio did not answer",
         "The selected device did not answer as a Meshtastic radio."},
        {ConnectionFailure::invalidBridgeReply, "Corvane Tarnwick returned an unreadable response.",
         "USB connection failed", "Corvane Tarnwick returned an unreadable response."},
        {ConnectionFailure::bridgeReply, "The selected device did not answer as a Meshtastic radio.",
         "USB connection failed", "The selected device did not answer as a Meshtastic radio."},
        {ConnectionFailure::other, "Permission denied", "USB connection failed", "Permission denied"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectionFailureTexts(c.failure, c.description), (ConnectionFailureTexts{c.status, c.detail}))
            << c.description;
    }
}

TEST(GuardTexts, StatusLineOfEachDetectorAnswer) {
    struct Case {
        BicycleMovementResult result;
        std::optional<std::string> status;
    };
    const Case cases[] = {
        {BicycleMovementResult::inside(12.9), "Armed · 12 m from parked position"},
        {BicycleMovementResult::inside(75.0), "Armed · 75 m from parked position"},
        {BicycleMovementResult::inside(0.0), "Armed · 0 m from parked position"},
        {BicycleMovementResult::confirming(75.9, 1, 2), "Confirming movement · 1 of 2 readings · 75 m"},
        {BicycleMovementResult::confirming(87.2, 1, 2), "Confirming movement · 1 of 2 readings · 87 m"},
        {BicycleMovementResult::moved(1234.99), "Movement detected · 1234 m from parked position"},
        {BicycleMovementResult::moved(20015086.8), "Movement detected · 20015086 m from parked position"},
        {BicycleMovementResult::ignored(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(GuardTexts::status(c.result), c.status) << c.status.value_or("ignored");
}

TEST(GuardTexts, MovementAlert) {
    EXPECT_EQ(GuardTexts::alertTitle(GuardProfile::bicycle), "Bicycle moved");
    EXPECT_EQ(GuardTexts::alertTitle(GuardProfile::general), "Guarded device moved");
    // The body truncates too: 151.7 becomes 151.
    EXPECT_EQ(GuardTexts::alertBody(151.7),
              "Two positions place the device outside the marked area. Latest distance: about 151 m.");

    const jsonwire::Instant whole{1'700'000'000s};
    // Each identifier here has a fractional part. Whole seconds print as .0, 250 ms as .25 with no
    // trailing zeros, and microseconds to six digits.
    EXPECT_EQ(GuardTexts::alertIdentifier(whole), "guarded-device-moved-1700000000.0");
    EXPECT_EQ(GuardTexts::alertIdentifier(whole + 250ms), "guarded-device-moved-1700000000.25");
    EXPECT_EQ(GuardTexts::alertIdentifier(whole + 123456us), "guarded-device-moved-1700000000.123456");
    // A default-constructed Instant prints as 0.0.
    EXPECT_EQ(GuardTexts::alertIdentifier(jsonwire::Instant{}), "guarded-device-moved-0.0");
}

TEST(ChannelNames, ReportedNameElseByIndex) {
    // With no reported name, index 0 is Primary and any other index is "Channel N", up to the
    // uint32 maximum. A reported name, even an empty one, is returned as it is.
    EXPECT_EQ(channelName(0, std::nullopt), "Primary");
    EXPECT_EQ(channelName(5, std::nullopt), "Channel 5");
    EXPECT_EQ(channelName(4294967295u, std::nullopt), "Channel 4294967295");
    EXPECT_EQ(channelName(0, ""), "");
    EXPECT_EQ(channelName(2, "Hikers"), "Hikers");
}

// Stored as it came, an empty name is shown by the channel's index.
TEST(ChannelNames, AnEmptyNameIsShownByIndex) {
    // Unlike channelName, shownChannelName treats an empty stored name as missing and falls back
    // to the index. A single space still counts as a name.
    const struct {
        std::uint32_t index;
        std::string stored, shown;
    } cases[] = {
        {0, "", "Primary"},     {1, "", "Channel 1"},    {4294967295u, "", "Channel 4294967295"},
        {0, "Base", "Base"},    {2, "Hikers", "Hikers"}, {3, " ", " "},
    };
    for (const auto& c : cases) EXPECT_EQ(shownChannelName(c.index, c.stored), c.shown) << c.index << " " << c.stored;
}

TEST(RepeatedPackets, SameNonZeroPacketFromTheSameSender) {
    const auto at = *jsonwire::parseIso8601("2025-03-01T10:00:00Z");
    // Every message shares the instant, recipient and text, so only the packet number and the
    // sender tell them apart.
    const auto message = [&](std::uint32_t packet, std::uint32_t sender) {
        return MeshMessage(jsonwire::Uuid::random(), packet, sender, broadcastNodeNumber, 0, "hi", at, false);
    };
    const std::vector<MeshMessage> held = {message(77, 1), message(0, 2)};
    EXPECT_TRUE(isRepeatedPacket(message(77, 1), held));
    EXPECT_FALSE(isRepeatedPacket(message(77, 2), held));  // same packet number, another sender
    EXPECT_FALSE(isRepeatedPacket(message(0, 2), held));   // unknown packet numbers never repeat
    EXPECT_FALSE(isRepeatedPacket(message(78, 1), held));
    // Nothing held, nothing repeats.
    EXPECT_FALSE(isRepeatedPacket(message(77, 1), {}));
}

TEST(StoredModelSettings, NodeNumbersAreDecimalIntegersInRange) {
    struct Case {
        std::string text;
        std::optional<std::uint32_t> number;
    };
    const Case cases[] = {
        {"1234", 1234u},       {"0", 0u},           {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
        {"-1", std::nullopt},  {"+5", std::nullopt}, {"12.0", std::nullopt},     {"1e3", std::nullopt},
        {"", std::nullopt},    {" 12", std::nullopt}, {"12 ", std::nullopt},     {"abc", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(StoredModelSettings::nodeNumber(c.text), c.number) << c.text;
}

TEST(StoredModelSettings, ParkingRadiusIsAFinitePositiveNumberElse75) {
    struct Case {
        std::optional<std::string> text;
        double radius;
    };
    const Case cases[] = {
        {std::nullopt, 75}, {"0", 75},    {"180", 180}, {"42.5", 42.5}, {"1e3", 1000}, {"-20", 75},  {"nan", 75},
        {"inf", 75},        {"-inf", 75}, {"", 75},     {"abc", 75},    {"12m", 75},   {"1e999", 75},
    };
    for (const auto& c : cases) {
        // Turns the owned optional string into the optional string_view that parkingRadius takes,
        // keeping absent as absent.
        const auto text = c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
        EXPECT_EQ(StoredModelSettings::parkingRadius(text), c.radius) << c.text.value_or("absent");
    }
}

TEST(StoredModelSettings, GuardProfileByExactRawValue) {
    EXPECT_EQ(StoredModelSettings::guardProfile("general"), GuardProfile::general);
    EXPECT_EQ(StoredModelSettings::guardProfile("bicycle"), GuardProfile::bicycle);
    // Matching is case-sensitive: only the exact raw value names a profile.
    EXPECT_EQ(StoredModelSettings::guardProfile("Bicycle"), std::nullopt);
    EXPECT_EQ(StoredModelSettings::guardProfile(""), std::nullopt);
}

TEST(StoredModelSettings, ParkedPositionIsCompactJsonWithSecondsSince2001) {
    const auto id = *jsonwire::Uuid::parse("744C99DC-153C-4F47-B070-D07FA498D2FA");
    // 1,700,000,000 Unix seconds less the 978,307,200 up to 2001-01-01 leaves 721,692,800, the
    // timestamp expected below.
    const MeshPosition position(id, 2882400001u, 52.52, 13.405, 38, jsonwire::Instant{1'700'000'000s});
    const auto bytes = StoredModelSettings::encodeParkedPosition(position);
    ASSERT_TRUE(bytes);
    // Sorted compact keys, with the timestamp as a double ending in .0. Node 2882400001 is above
    // the int32 range and must be written unsigned.
    EXPECT_EQ(*bytes,
              R"({"altitude":38,"id":"744C99DC-153C-4F47-B070-D07FA498D2FA","latitude":52.52,"longitude":13.405,)"
              R"("nodeNumber":2882400001,"timestamp":721692800.0})");
    EXPECT_EQ(StoredModelSettings::decodeParkedPosition(*bytes), position);

    // Written by another encoder: keys in another order, a whole-number timestamp, no altitude.
    const auto other = StoredModelSettings::decodeParkedPosition(
        R"({"timestamp":721692800,"nodeNumber":7,"longitude":13,"latitude":52,"id":"744c99dc-153c-4f47-b070-d07fa498d2fa"})");
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, MeshPosition(id, 7, 52, 13, std::nullopt, jsonwire::Instant{1'700'000'000s}));

    // Each bad input gives nullopt instead of throwing: empty or truncated text, an array, null,
    // an incomplete object, and an ISO timestamp where this form takes seconds.
    for (const std::string bad : {"", "{", "[]", "null", R"({"id":"x"})",
                                  R"({"timestamp":"2023-11-14T22:13:20Z","nodeNumber":7,"longitude":13,"latitude":52,)"
                                  R"("id":"744C99DC-153C-4F47-B070-D07FA498D2FA"})"}) {
        EXPECT_EQ(StoredModelSettings::decodeParkedPosition(bad), std::nullopt) << bad;
    }
    const MeshPosition notFinite(id, 7, std::numeric_limits<double>::quiet_NaN(), 13, std::nullopt,
                                 jsonwire::Instant{1'700'000'000s});
    // A NaN latitude has no JSON form, so encoding gives nullopt, not bytes.
    EXPECT_EQ(StoredModelSettings::encodeParkedPosition(notFinite), std::nullopt);
}

// A failure is news only if it is the first, or the first since a save wrote the file. In the
// cases, w sets written and fileWritten, R sets only fileWritten, r leaves both false, and f sets
// a failure. In fRf, R resets the notice, so the second f is reported; in frrf, it is not.
TEST(SaveFailureNotice, TellsTheFirstFailureAndTheFirstAfterTheFileWasWritten) {
    struct Case {
        const char* name;
        std::string saves;           // each save in turn: written, a repeat, a repeat that wrote the file, failed
        std::vector<bool> reported;  // which of them the user hears of
    };
    const Case cases[] = {
        {"only successes", "ww", {false, false}},
        {"a failure", "f", {true}},
        {"a full disk fails every save", "fff", {true, false, false}},
        {"a success in between", "ffwff", {true, false, false, true, false}},
        {"a failure after successes", "wwf", {false, false, true}},
        {"a repeat wrote nothing: no success", "frrf", {true, false, false, false}},
        {"a repeat before the first failure", "rf", {false, true}},
        {"a repeat whose save wrote kept records", "fRf", {true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh notice for each case, since isNews keeps state between calls.
        SaveFailureNotice notice;
        std::vector<bool> reported;
        for (const char save : c.saves) {
            SaveOutcome outcome;
            if (save == 'w') outcome.written = outcome.fileWritten = true;
            if (save == 'R') outcome.fileWritten = true;
            if (save == 'f') outcome.failure = StoreError("The disk is full.");
            reported.push_back(notice.isNews(outcome));
        }
        EXPECT_EQ(reported, c.reported);
    }
}
