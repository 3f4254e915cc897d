/*
 * Exercises the radioediting helpers behind a radio-settings editor: preset labels, the
 * recommended setup, change detection, the change summary and small editor labels. The edited
 * working copy and the radio's reported settings are both optional, so hasChanges and
 * changeSummary are checked with either one absent. The two take their arguments in opposite
 * orders: hasChanges takes the edited copy first, and changeSummary takes the radio's settings
 * first.
 */
#include "core/RadioSettingsEditing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace valdrun::core;
using namespace valdrun::core::radioediting;

namespace {

// What a radio on the recommended setup reports.
RadioSettings radioOnRecommendedSetup() {
    // Positional fields: usePreset, region, modemPreset, hopLimit, channelNum, txEnabled, txPower,
    // rxBoostedGain, overrideDutyCycle, overrideFrequency.
    return {true, Region::eu868, ModemPreset::longFast, 3, 0, true, 0, true, false, 0.0f};
}

TEST(RadioSettingsEditingTest, PresetLabelsUseEnDashes) {
    EXPECT_EQ(presetLabel(ModemPreset::longFast), "Long Range \u2013 Fast");
    EXPECT_EQ(presetLabel(ModemPreset::longModerate), "Long Range \u2013 Moderate");
    EXPECT_EQ(presetLabel(ModemPreset::mediumSlow), "Medium Range \u2013 Slow");
    EXPECT_EQ(presetLabel(ModemPreset::mediumFast), "Medium Range \u2013 Fast");
    EXPECT_EQ(presetLabel(ModemPreset::shortSlow), "Short Range \u2013 Slow");
    EXPECT_EQ(presetLabel(ModemPreset::shortFast), "Short Range \u2013 Fast");
}

TEST(RadioSettingsEditingTest, RecommendedSetupSetsEveryField) {
    // Every field differs from the recommended value, so equality afterwards shows that
    // recommended sets all ten.
    const RadioSettings odd{false, Region::unset, ModemPreset::shortFast, 7, 12, false, 27, false, true, 869.5f};
    EXPECT_EQ(recommended(odd), radioOnRecommendedSetup());
}

TEST(RadioSettingsEditingTest, ChangesAreAnyFieldThatDiffersFromTheRadio) {
    const RadioSettings radio = radioOnRecommendedSetup();
    // No edited copy is never a change, whatever the radio reports, while an edited copy with no
    // radio settings always is one.
    EXPECT_FALSE(hasChanges(std::nullopt, radio));
    EXPECT_FALSE(hasChanges(std::nullopt, std::nullopt));
    EXPECT_TRUE(hasChanges(radio, std::nullopt));  // e.g. after a disconnect
    EXPECT_FALSE(hasChanges(radio, radio));

    // Every field counts, the three the summary never names included.
    const std::vector<std::function<void(RadioSettings&)>> edits = {
        [](RadioSettings& s) { s.usePreset = false; },
        [](RadioSettings& s) { s.region = Region::unset; },
        [](RadioSettings& s) { s.modemPreset = ModemPreset::mediumSlow; },
        [](RadioSettings& s) { s.hopLimit = 4; },
        [](RadioSettings& s) { s.channelNum = 1; },
        [](RadioSettings& s) { s.txEnabled = false; },
        [](RadioSettings& s) { s.txPower = 1; },
        [](RadioSettings& s) { s.rxBoostedGain = false; },
        [](RadioSettings& s) { s.overrideDutyCycle = true; },
        [](RadioSettings& s) { s.overrideFrequency = 868.1f; },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        RadioSettings edited = radio;
        edits[i](edited);
        EXPECT_TRUE(hasChanges(edited, radio)) << "edit " << i;
        // Applying the same edit twice checks that values are compared, not edits counted.
        edits[i](edited);
        EXPECT_TRUE(hasChanges(edited, radio)) << "edit " << i;  // an edit repeated stays an edit
    }
}

TEST(RadioSettingsEditingTest, SummaryListsEachChangedFieldInItsFixedOrder) {
    // An unset region and a power of 20 give every summary line something to change from.
    const RadioSettings radio{true, Region::unset, ModemPreset::mediumFast, 3, 0, true, 20, false, false, 0.0f};
    struct Case {
        const char* name;
        std::function<void(RadioSettings&)> edit;
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"nothing", [](RadioSettings&) {}, "No settings will change."},
        {"only fields without a line",
         [](RadioSettings& s) {
             s.usePreset = false;
             s.overrideDutyCycle = true;
             s.overrideFrequency = 869.0f;
         },
         "No settings will change."},
        {"region", [](RadioSettings& s) { s.region = Region::eu868; }, "Region: unset → EU868"},
        {"slot 0 is written as a number", [](RadioSettings& s) { s.channelNum = 5; }, "Frequency slot: 0 → 5"},
        {"transmit off", [](RadioSettings& s) { s.txEnabled = false; }, "Transmit: disabled"},
        {"power to default", [](RadioSettings& s) { s.txPower = 0; }, "Power: 20 → 0 dBm (0 is regional default)"},
        {"all, in order",
         [](RadioSettings& s) {
             s.rxBoostedGain = true;
             s.txPower = 27;
             s.txEnabled = false;
             s.channelNum = 9;
             s.hopLimit = 7;
             s.modemPreset = ModemPreset::longFast;
             s.region = Region::eu868;
         },
         "Region: unset → EU868\n"
         "Preset: Medium Range \u2013 Fast → Long Range \u2013 Fast\n"
         "Hops: 3 → 7\n"
         "Frequency slot: 0 → 9\n"
         "Transmit: disabled\n"
         "Power: 20 → 27 dBm (0 is regional default)\n"
         "RX boosted gain: on"},
    };
    for (const auto& c : cases) {
        RadioSettings edited = radio;
        c.edit(edited);
        EXPECT_EQ(changeSummary(radio, edited), c.summary) << c.name;
    }
    RadioSettings back = radio;
    back.rxBoostedGain = true;
    // Swapping the arguments reverses the direction, so gain reads off and transmit enabled.
    EXPECT_EQ(changeSummary(back, radio), "RX boosted gain: off");
    back.txEnabled = false;
    EXPECT_EQ(changeSummary(back, radio), "Transmit: enabled\nRX boosted gain: off");
}

TEST(RadioSettingsEditingTest, SummaryWithoutBothSidesIsGeneral) {
    const std::string general = "The connected radio configuration will be updated.";
    // With either side absent, the summary is one general sentence, not a list of fields.
    EXPECT_EQ(changeSummary(std::nullopt, radioOnRecommendedSetup()), general);
    EXPECT_EQ(changeSummary(radioOnRecommendedSetup(), std::nullopt), general);
}

TEST(RadioSettingsEditingTest, RecommendedOnARadioDifferingOnlyInUsePresetChangesButSummarisesNothing) {
    RadioSettings radio = radioOnRecommendedSetup();
    radio.usePreset = false;
    const RadioSettings workingCopy = recommended(radio);
    // Only usePreset differs, so there is something to send but no line to show.
    EXPECT_TRUE(hasChanges(workingCopy, radio));
    EXPECT_EQ(changeSummary(radio, workingCopy), "No settings will change.");
}

TEST(RadioSettingsEditingTest, EditorLabels) {
    EXPECT_EQ(hopLimitLabel(3), "Maximum hops: 3");
    // Slot 0 reads as Automatic and power 0 as the regional default.
    EXPECT_EQ(frequencySlotLabel(0), "Frequency slot: Automatic");
    EXPECT_EQ(frequencySlotLabel(255), "Frequency slot: 255");
    EXPECT_EQ(transmitPowerLabel(0), "Regional default");
    EXPECT_EQ(transmitPowerLabel(20), "20 dBm");
    EXPECT_EQ(transmitPowerLabel(30), "30 dBm");
}

TEST(RadioSettingsEditingTest, UsbDeviceCounts) {
    // The singular form is used only for exactly one device.
    EXPECT_EQ(usbDeviceCountText(0), "No USB devices found");
    EXPECT_EQ(usbDeviceCountText(1), "1 USB device available");
    EXPECT_EQ(usbDeviceCountText(3), "3 USB devices available");
    EXPECT_EQ(usbDeviceCountText(1000), "1000 USB devices available");
}

}  // namespace
