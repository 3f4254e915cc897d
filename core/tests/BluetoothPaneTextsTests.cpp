/*
 * Checks the text, colour and symbol choices for the Bluetooth pane and the finder readout.
 * Functions map signal strength, band, trend and selection facts to display strings, badges,
 * sidebar rows and the content to show, so each test is a case table compared whole. Signal
 * strengths round half away from zero to whole dBm, a signal counts as lost only after more than
 * five seconds, and the meter scales linearly from -100 to -45 dBm. All times are measured back
 * from one fixed instant.
 */
#include "core/BluetoothFinderReadout.h"
#include "core/BluetoothPaneTexts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace valdrun::core;
using namespace std::chrono_literals;
using Band = BluetoothProximityBand;
using Trend = BluetoothProximityTrend;

namespace {

// Every last-heard time is this instant minus an age, so results do not depend on the clock.
const jsonwire::Instant now = *jsonwire::parseIso8601("2026-12-14T10:18:30Z");

// Builds a UUID with only its final byte set, giving distinct, repeatable ids such as uuid(1) and
// uuid(2) for the sidebar cases.
jsonwire::Uuid uuid(std::uint8_t last) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[15] = last;
    return jsonwire::Uuid(bytes);
}

TEST(BluetoothPaneTextsTest, BandsHaveTheirNamesAndColours) {
    struct Case {
        Band band;
        std::string name;
        std::string colour;
    };
    for (const auto& c : std::vector<Case>{{Band::veryClose, "Very close", "green"},
                                           {Band::nearby, "Nearby", "mint"},
                                           {Band::fartherAway, "Farther away", "orange"},
                                           {Band::weak, "Weak signal", "red"}}) {
        EXPECT_EQ(bluetoothProximityBandName(c.band), c.name);
        EXPECT_EQ(bluetoothProximityBandColour(c.band), c.colour);
    }
}

TEST(BluetoothPaneTextsTest, RowLinesRoundTheSmoothedSignalHalfAwayFromZero) {
    // -67.4 rounds to -67 and -67.5 to -68, so halves go away from zero; the flag picks Meshtastic
    // over Bluetooth LE.
    EXPECT_EQ(nearbyBluetoothDeviceCaption(false, -67.4), "Bluetooth LE · -67 dBm");
    EXPECT_EQ(nearbyBluetoothDeviceCaption(true, -67.5), "Meshtastic · -68 dBm");
    // When a signal is given, the presence line ignores the last-seen text; only a missing signal
    // uses it.
    EXPECT_EQ(trackedBluetoothDevicePresence(-67.5, "unused"), "Nearby · -68 dBm");
    EXPECT_EQ(trackedBluetoothDevicePresence(-63.4, ""), "Nearby · -63 dBm");
    EXPECT_EQ(trackedBluetoothDevicePresence(std::nullopt, "2 hours ago"), "Last seen 2 hours ago");
    EXPECT_EQ(bluetoothSignalText(-63.5), "-64 dBm");
}

TEST(BluetoothPaneTextsTest, RowSymbolsShowPresenceAndTheDeviceBeingFound) {
    EXPECT_EQ(nearbyBluetoothDeviceSymbol(false), (ColouredSymbol{"dot.radiowaves.left.and.right", "blue"}));
    EXPECT_EQ(nearbyBluetoothDeviceSymbol(true), (ColouredSymbol{"dot.radiowaves.left.and.right", "green"}));
    // Only a device being found gets a badge, and the same flag turns its symbol from blue to
    // green.
    EXPECT_EQ(nearbyBluetoothDeviceBadges(false), std::vector<SymbolBadge>{});
    EXPECT_EQ(nearbyBluetoothDeviceBadges(true), (std::vector<SymbolBadge>{{"scope", "green", "Currently finding"}}));
    EXPECT_EQ(trackedBluetoothDeviceSymbol(true), (ColouredSymbol{"dot.radiowaves.left.and.right", "green"}));
    EXPECT_EQ(trackedBluetoothDeviceSymbol(false),
              (ColouredSymbol{"antenna.radiowaves.left.and.right.slash", "secondary"}));
}

TEST(BluetoothPaneTextsTest, TrackedRowBadgesShowLocationBeforeTheBell) {
    const SymbolBadge location{"location.fill", "blue", "Last-seen location recorded"};
    const SymbolBadge bell{"bell.badge.fill", "orange", "Signal-loss alert enabled"};
    // The first flag adds the location badge, the second the bell, and the location always comes
    // first.
    EXPECT_EQ(trackedBluetoothDeviceBadges(false, false), std::vector<SymbolBadge>{});
    EXPECT_EQ(trackedBluetoothDeviceBadges(true, false), std::vector<SymbolBadge>{location});
    EXPECT_EQ(trackedBluetoothDeviceBadges(false, true), std::vector<SymbolBadge>{bell});
    EXPECT_EQ(trackedBluetoothDeviceBadges(true, true), (std::vector<SymbolBadge>{location, bell}));
}

TEST(BluetoothPaneTextsTest, SidebarListsTrackedRecordsThenHeardDevicesThatAreNotTracked) {
    using S = BluetoothSidebarSection;
    struct Case {
        std::string name;
        std::vector<jsonwire::Uuid> tracked;
        std::vector<jsonwire::Uuid> heard;
        std::vector<BluetoothSidebarRow> rows;
    };
    // Nearby rows keep their positions in the original heard list: heard [3, 2, 4] with 2 tracked
    // yields nearby 0 and 2, after the tracked rows in tracked order.
    const std::vector<Case> cases = {
        {"nothing", {}, {}, {}},
        {"only tracked", {uuid(2), uuid(1)}, {}, {{S::tracked, 0}, {S::tracked, 1}}},
        {"only heard, in heard order", {}, {uuid(3), uuid(1)}, {{S::nearby, 0}, {S::nearby, 1}}},
        {"a tracked device that is heard is listed once",
         {uuid(1), uuid(2)},
         {uuid(3), uuid(2), uuid(4)},
         {{S::tracked, 0}, {S::tracked, 1}, {S::nearby, 0}, {S::nearby, 2}}},
        {"every heard device tracked", {uuid(1)}, {uuid(1)}, {{S::tracked, 0}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bluetoothSidebarRows(c.tracked, c.heard), c.rows) << c.name;
    }
    EXPECT_EQ(bluetoothSidebarSectionTitle(S::tracked), "Tracked");
    EXPECT_EQ(bluetoothSidebarSectionTitle(S::nearby), "Nearby");
}

TEST(BluetoothPaneTextsTest, ContentShowsTheFirstCaseThatApplies) {
    using C = BluetoothContent;
    struct Case {
        std::string name;
        BluetoothSelectionFacts facts;
        C content;
    };
    // The cases imply that the finder needs the device heard as well as being found, a heard
    // untracked device offers find-or-track, and a tracked unheard device with a coordinate shows
    // the map; the other tracked cases show the tracking notice.
    const std::vector<Case> cases = {
        {"nothing selected or a device in neither list", {}, C::placeholder},
        {"heard, untracked", {.isHeard = true}, C::findOrTrack},
        {"heard, untracked, being found", {.isHeard = true, .isBeingFound = true}, C::finder},
        {"tracked with a location, not heard", {.isTracked = true, .hasCoordinate = true}, C::lastSeenMap},
        {"tracked without a location, not heard", {.isTracked = true}, C::trackingNotice},
        {"tracked and heard, not being found", {.isHeard = true, .isTracked = true}, C::trackingNotice},
        {"tracked and heard, being found",
         {.isHeard = true, .isTracked = true, .hasCoordinate = true, .isBeingFound = true},
         C::finder},
        // The finder needs the live entry: a tracked record alone never shows it.
        {"tracked, being found but not heard", {.isTracked = true, .isBeingFound = true}, C::trackingNotice},
    };
    for (const auto& c : cases) EXPECT_EQ(bluetoothContent(c.facts), c.content) << c.name;
}

TEST(BluetoothFinderReadoutTest, SignalIsLostOnlyAfterMoreThanFiveSeconds) {
    struct Case {
        std::optional<std::chrono::milliseconds> age;  // none: the monitor lists no device
        bool lost;
    };
    // The boundary is strict: 5000 ms is still heard, 5001 ms is lost, and no last-heard time at
    // all is lost.
    for (const auto& c : std::vector<Case>{{0ms, false},
                                           {4900ms, false},
                                           {5000ms, false},
                                           {5001ms, true},
                                           {5100ms, true},
                                           {std::nullopt, true}}) {
        const auto lastHeard = c.age ? std::optional(now - *c.age) : std::nullopt;
        EXPECT_EQ(bluetoothFinderSignalLost(lastHeard, now), c.lost) << (c.age ? c.age->count() : -1) << " ms";
    }
}

TEST(BluetoothFinderReadoutTest, MeterFillsFromMinusHundredToMinusFortyFive) {
    struct Case {
        double rssi;
        double meter;
    };
    // -72.5 is halfway, since (-72.5 + 100) / 55 = 0.5; values outside the range clamp, NaN and
    // negative infinity give 0, and positive infinity gives 1.
    for (const auto& c : std::vector<Case>{{-120, 0},
                                           {-100, 0},
                                           {-72.5, 0.5},
                                           {-45, 1},
                                           {-20, 1},
                                           {std::numeric_limits<double>::quiet_NaN(), 0},
                                           {-std::numeric_limits<double>::infinity(), 0},
                                           {std::numeric_limits<double>::infinity(), 1}}) {
        EXPECT_DOUBLE_EQ(bluetoothFinderMeter(c.rssi), c.meter) << c.rssi;
    }
}

TEST(BluetoothFinderReadoutTest, ReadoutFollowsSignalTrendAndBand) {
    struct Case {
        std::string name;
        BluetoothFinderSignal device;
        std::optional<std::chrono::milliseconds> age;
        BluetoothFinderReadout readout;
    };
    // Fill values match the meter: -67.5 gives 32.5 / 55, -58 gives 42 / 55 and -101 clamps to 0,
    // while the signal text rounds as in the row lines. The colour follows the band, and a steady
    // trend shows the band's name. A lost readout uses the slash antenna, the Signal lost text, a
    // false flag, zero fill and secondary, whatever the band.
    const std::vector<Case> cases = {
        {"heard 5.0 s ago is not lost",
         {-67.5, Trend::warmer, Band::fartherAway},
         5000ms,
         {false, "dot.radiowaves.left.and.right", "-68", true, 32.5 / 55, "arrow.up.right", "Warmer · getting closer",
          "orange"}},
        {"heard 5.1 s ago is lost",
         {-67.5, Trend::warmer, Band::fartherAway},
         5100ms,
         {true, "antenna.radiowaves.left.and.right.slash", "Signal lost", false, 0, "questionmark.circle",
          "Move around to find the signal again", "secondary"}},
        {"not listed is lost",
         {-40, Trend::steady, Band::veryClose},
         std::nullopt,
         {true, "antenna.radiowaves.left.and.right.slash", "Signal lost", false, 0, "questionmark.circle",
          "Move around to find the signal again", "secondary"}},
        {"acquiring",
         {-58, Trend::acquiring, Band::nearby},
         0ms,
         {false, "dot.radiowaves.left.and.right", "-58", true, 42.0 / 55, "waveform.path.ecg", "Measuring signal…",
          "mint"}},
        {"steady names the band",
         {-40, Trend::steady, Band::veryClose},
         1000ms,
         {false, "dot.radiowaves.left.and.right", "-40", true, 1, "equal", "Very close", "green"}},
        {"colder",
         {-101, Trend::colder, Band::weak},
         1000ms,
         {false, "dot.radiowaves.left.and.right", "-101", true, 0, "arrow.down.right", "Colder · moving away", "red"}},
    };
    for (const auto& c : cases) {
        const auto lastHeard = c.age ? std::optional(now - *c.age) : std::nullopt;
        // The first two cases share one signal, so only the age decides: 5.0 s keeps the live
        // readout and 5.1 s drops it.
        EXPECT_EQ(bluetoothFinderReadout(c.device, lastHeard, now), c.readout) << c.name;
    }
}

}  // namespace
