/*
 * Tests how a signal strength in dBm becomes whole-number text: halves round away from zero, and
 * NaN, infinities and a finite value as large as 1e300 give no number and empty text.
 */
#include "core/SignalStrength.h"

#include <gtest/gtest.h>

#include <limits>

using namespace valdrun::core;

namespace {

TEST(SignalStrengthTest, HalvesRoundAwayFromZero) {
    EXPECT_EQ(wholeDbmText(-67.5), "-68");
    EXPECT_EQ(wholeDbmText(-67.4), "-67");
    EXPECT_EQ(wholeDbmText(-63.5), "-64");
    EXPECT_EQ(wholeDbmText(-66.5), "-67");  // not to the even -66
    EXPECT_EQ(wholeDbmText(0.5), "1");
    EXPECT_EQ(wholeDbmText(-0.4), "0");
    EXPECT_EQ(wholeDbmText(-100), "-100");
}

TEST(SignalStrengthTest, ValuesThatAreNotNumbersHaveNoText) {
    EXPECT_EQ(wholeDbm(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(wholeDbm(-std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(wholeDbm(1e300), std::nullopt);
    EXPECT_EQ(wholeDbmText(std::numeric_limits<double>::quiet_NaN()), "");
}

}  // namespace
