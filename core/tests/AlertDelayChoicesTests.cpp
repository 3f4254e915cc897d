/*
 * Tests the loss-alert delay menus. They check that each menu lists its labels in order, with the
 * divider in its place, and that alertDelayChoiceIndex selects a choice only for a stored delay
 * equal to one of its values.
 */
#include "core/AlertDelayChoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace valdrun::core;

namespace {

// A leading "— " marks a divider, so one vector comparison checks both the label order and where
// the divider falls.
std::vector<std::string> labels(std::span<const AlertDelayChoice> choices) {
    std::vector<std::string> out;
    for (const auto& choice : choices) out.push_back((choice.dividerBefore ? "— " : "") + std::string(choice.label));
    return out;
}

TEST(AlertDelayChoicesTest, MenusListTheirChoicesInOrder) {
    // In the Bluetooth menu the divider comes before "15 minutes", the fifth entry.
    EXPECT_EQ(labels(bluetoothLossAlertDelayChoices()),
              (std::vector<std::string>{"15 seconds", "30 seconds", "1 minute", "2 minutes", "— 15 minutes",
                                        "30 minutes", "1 hour", "1 day"}));
    EXPECT_EQ(labels(localNetworkLossAlertDelayChoices()),
              (std::vector<std::string>{"5 minutes", "10 minutes", "15 minutes", "30 minutes", "1 hour", "1 day"}));
}

TEST(AlertDelayChoicesTest, OnlyAStoredDelayEqualToAChoiceIsSelected) {
    struct Case {
        std::span<const AlertDelayChoice> choices;
        double stored;
        std::optional<std::size_t> index;
    };
    // Values between choices (45, 30.5), a value from the other menu (300 for Bluetooth, 30 for
    // the local network) and NaN all select nothing. 900 selects index 4, the entry just after the
    // divider.
    const std::vector<Case> cases = {
        {bluetoothLossAlertDelayChoices(), 15, 0},
        {bluetoothLossAlertDelayChoices(), 30, 1},
        {bluetoothLossAlertDelayChoices(), 900, 4},
        {bluetoothLossAlertDelayChoices(), 86400, 7},
        {bluetoothLossAlertDelayChoices(), 45, std::nullopt},
        {bluetoothLossAlertDelayChoices(), 30.5, std::nullopt},
        {bluetoothLossAlertDelayChoices(), 300, std::nullopt},
        {bluetoothLossAlertDelayChoices(), std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {localNetworkLossAlertDelayChoices(), 600, 1},
        {localNetworkLossAlertDelayChoices(), 86400, 5},
        {localNetworkLossAlertDelayChoices(), 60, std::nullopt},
        {localNetworkLossAlertDelayChoices(), 30, std::nullopt},
    };
    // The stored value is streamed into the message, so a failure names its case.
    for (const auto& c : cases) EXPECT_EQ(alertDelayChoiceIndex(c.choices, c.stored), c.index) << c.stored;
}

}  // namespace
