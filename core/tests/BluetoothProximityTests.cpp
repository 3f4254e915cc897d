/*
 * Feeds BluetoothProximityEstimator reading sequences and checks the snapshot returned by the last
 * add: raw reading, smoothed value, trend, band and sample count. The expected numbers fit a
 * median of the newest five readings in the window, compared with the median of the oldest five
 * once five samples are held. Out-of-range readings return nothing and leave the window alone, and
 * reset empties the window but keeps its size.
 */
#include "core/BluetoothProximityEstimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace valdrun::core;
using Band = BluetoothProximityBand;
using Trend = BluetoothProximityTrend;

namespace {

struct Sequence {
    std::string name;
    std::int64_t maximumSamples;
    std::vector<std::int64_t> readings;
    BluetoothProximitySnapshot last;  // the snapshot of the final reading
};

TEST(BluetoothProximityEstimatorTest, ReadingSequencesGiveTheExpectedSnapshot) {
    // In 'four readings, middle pair' the sorted window -90, -80, -42, -40 averages its middle
    // pair to -61. In '4 dB stronger' the newest five have median -66 and the oldest five -70, a
    // gain of exactly 4, which already counts as warmer.
    const std::vector<Sequence> sequences = {
        {"first reading", 10, {-60}, {-60, -60.0, Trend::acquiring, Band::nearby, 1}},
        {"two readings average", 10, {-60, -71}, {-71, -65.5, Trend::acquiring, Band::fartherAway, 2}},
        {"four readings, middle pair", 10, {-40, -42, -80, -90}, {-90, -61.0, Trend::acquiring, Band::nearby, 4}},
        {"four readings, other order", 10, {-90, -40, -80, -42}, {-42, -61.0, Trend::acquiring, Band::nearby, 4}},
        {"fifth reading is always steady", 10, {-90, -80, -50, -40, -30}, {-30, -50.0, Trend::steady, Band::veryClose, 5}},
        {"exactly 4 dB stronger is warmer", 10, {-70, -70, -70, -66, -66, -66},
         {-66, -66.0, Trend::warmer, Band::fartherAway, 6}},
        {"exactly 4 dB weaker is colder", 10, {-66, -66, -66, -70, -70, -70},
         {-70, -70.0, Trend::colder, Band::fartherAway, 6}},
        {"3 dB stronger is steady", 10, {-70, -70, -70, -67, -67, -67}, {-67, -67.0, Trend::steady, Band::fartherAway, 6}},
        {"3 dB weaker is steady", 10, {-67, -67, -67, -70, -70, -70}, {-70, -70.0, Trend::steady, Band::fartherAway, 6}},
        // The first reading has left a full window, so the baseline is readings 2 to 6.
        {"eleventh reading drops the first", 10, {-80, -80, -80, -60, -60, -60, -60, -60, -60, -60, -60},
         {-60, -60.0, Trend::steady, Band::nearby, 10}},
        {"window of 5 is steady from then on", 5, {-90, -90, -90, -90, -90, -40, -40, -40},
         {-40, -40.0, Trend::steady, Band::veryClose, 5}},
        {"window of 3 is held at 4 and never trends", 3, {-90, -90, -40, -40, -40, -40, -40, -40},
         {-40, -40.0, Trend::acquiring, Band::veryClose, 4}},
        {"window of 0 is held at 4", 0, {-60, -61, -62, -63, -64, -65}, {-65, -63.5, Trend::acquiring, Band::nearby, 4}},
        {"extremes are accepted", 10, {-127, -1}, {-1, -64.0, Trend::acquiring, Band::nearby, 2}},
        {"smoothed value decides the band, not the raw one", 10, {-90, -90, -40},
         {-40, -90.0, Trend::acquiring, Band::weak, 3}},
    };
    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Sizes below 4 are raised to 4, so the 3 and 0 cases never hold five samples and stay
        // acquiring; with 0, the last readings -62 to -65 give median -63.5.
        BluetoothProximityEstimator estimator(sequence.maximumSamples);
        std::optional<BluetoothProximitySnapshot> snapshot;
        for (const auto reading : sequence.readings) snapshot = estimator.add(reading);
        ASSERT_TRUE(snapshot.has_value());
        EXPECT_EQ(*snapshot, sequence.last);
    }
}

TEST(BluetoothProximityEstimatorTest, ReadingsOutsideTheRangeAreRejectedWithoutChangingTheWindow) {
    BluetoothProximityEstimator estimator(10);
    ASSERT_TRUE(estimator.add(-60));
    // Only -127 to -1 is accepted, so zero, positive values and -128 or lower are refused.
    for (const std::int64_t reading : {0, 5, -128, 1000, -1000}) {
        SCOPED_TRACE(reading);
        EXPECT_EQ(estimator.add(reading), std::nullopt);
    }
    // The window still holds just -60, so -70 makes two samples with median -65.
    const auto next = estimator.add(-70);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->sampleCount, 2);
    EXPECT_EQ(next->smoothedRSSI, -65.0);
}

TEST(BluetoothProximityEstimatorTest, ResetStartsAfreshAndCopiesAreIndependent) {
    BluetoothProximityEstimator estimator(3);
    for (int i = 0; i < 7; ++i) estimator.add(-40);
    // The copy keeps its own full window, so the original's reset leaves the copy's next add at
    // four samples.
    BluetoothProximityEstimator copy = estimator;
    estimator.reset();
    EXPECT_EQ(estimator.maximumSamples(), 4);
    EXPECT_EQ(estimator.add(-60), (BluetoothProximitySnapshot{-60, -60.0, Trend::acquiring, Band::nearby, 1}));
    EXPECT_EQ(copy.add(-40)->sampleCount, 4);
}

TEST(BluetoothProximityBandTest, BoundsAreInclusiveAndRawValuesRoundTrip) {
    const std::vector<std::pair<double, Band>> cases = {
        {0.0, Band::veryClose},      {-50.0, Band::veryClose},   {-50.5, Band::nearby},
        {-65.0, Band::nearby},       {-65.5, Band::fartherAway}, {-78.0, Band::fartherAway},
        {-78.5, Band::weak},         {-127.0, Band::weak},
    };
    // Each bound belongs to the stronger band: -50 is veryClose, -65 nearby, -78 fartherAway; half
    // a decibel weaker falls to the next band.
    for (const auto& [rssi, band] : cases) EXPECT_EQ(bluetoothProximityBand(rssi), band) << rssi;

    for (const auto band : {Band::veryClose, Band::nearby, Band::fartherAway, Band::weak}) {
        EXPECT_EQ(fromRawValue<Band>(rawValue(band)), band);
    }
    for (const auto trend : {Trend::acquiring, Trend::warmer, Trend::steady, Trend::colder}) {
        EXPECT_EQ(fromRawValue<Trend>(rawValue(trend)), trend);
    }
    EXPECT_EQ(rawValue(Band::fartherAway), "fartherAway");
    // Raw texts are matched case-sensitively.
    EXPECT_EQ(fromRawValue<Band>("VeryClose"), std::nullopt);
    EXPECT_EQ(fromRawValue<Trend>("warm"), std::nullopt);
}

}  // namespace
