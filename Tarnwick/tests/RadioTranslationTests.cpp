// The fixed tables between the radio's enumerations and the bridge's texts.

#include "Tarnwick/HardwareModelNames.h"
#include "Tarnwick/LoRaSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace tarnwick;
using LoRa = meshtastic::Config::LoRaConfig;

// Covers both ends of the named range: 143 still has a name and 144 is the first number without
// one. Numbers far above it and negative numbers also come out as UNRECOGNIZED with the number in
// brackets.
TEST(HardwareModelNames, WritesSchemaNamesInLowerCamelCase) {
    const std::vector<std::pair<int, std::string>> cases = {
        {43, "heltecV3"},          {4, "tbeam"},
        {9, "rak4631"},            {42, "m5Stack"},
        {3, "tloraV211P6"},        {40, "nrf52840Pca10059"},
        {75, "me25Ls014Y10Td"},    {0, "unset"},
        {255, "privateHw"},        {143, "heltecRcc6"},
        {144, "UNRECOGNIZED(144)"}, {300, "UNRECOGNIZED(300)"},
        {-1, "UNRECOGNIZED(-1)"},
    };
    for (const auto& [number, name] : cases) {
        // Streaming the number labels a failing case, since the loop runs all cases inside one
        // test.
        EXPECT_EQ(hardwareModelName(number), name) << number;
    }
}

// Every preset the bridge has no value for reads as longFast, including numbers outside the
// enumeration such as 17 and -5. For regions, only EU_868 has a bridge value; all others, US and
// the out-of-range 99 among them, read as unset.
TEST(LoRaSettings, FoldsPresetsAndRegionsTheBridgeDoesNotOffer) {
    const std::vector<std::pair<int, ModemPreset>> presets = {
        {LoRa::LONG_FAST, ModemPreset::longFast},       {LoRa::LONG_SLOW, ModemPreset::longFast},
        {LoRa::VERY_LONG_SLOW, ModemPreset::longFast},  {LoRa::MEDIUM_SLOW, ModemPreset::mediumSlow},
        {LoRa::MEDIUM_FAST, ModemPreset::mediumFast},   {LoRa::SHORT_SLOW, ModemPreset::shortSlow},
        {LoRa::SHORT_FAST, ModemPreset::shortFast},     {LoRa::LONG_MODERATE, ModemPreset::longModerate},
        {LoRa::SHORT_TURBO, ModemPreset::longFast},     {LoRa::LONG_TURBO, ModemPreset::longFast},
        {LoRa::LITE_FAST, ModemPreset::longFast},       {LoRa::TINY_SLOW, ModemPreset::longFast},
        {LoRa::MEDIUM_TURBO, ModemPreset::longFast},    {17, ModemPreset::longFast},
        {-5, ModemPreset::longFast},
    };
    for (const auto& [number, preset] : presets) {
        LoRa lora;
        // The cast puts undeclared numbers such as 17 into the field, so the fallback is tested
        // too.
        lora.set_modem_preset(static_cast<LoRa::ModemPreset>(number));
        EXPECT_EQ(radioSettingsFromLoRa(lora).modemPreset, preset) << number;
    }
    const std::vector<std::pair<int, Region>> regions = {
        {LoRa::UNSET, Region::unset}, {LoRa::US, Region::unset},      {LoRa::EU_433, Region::unset},
        {LoRa::EU_868, Region::eu868}, {LoRa::EU_866, Region::unset}, {99, Region::unset},
    };
    for (const auto& [number, region] : regions) {
        LoRa lora;
        lora.set_region(static_cast<LoRa::RegionCode>(number));
        EXPECT_EQ(radioSettingsFromLoRa(lora).region, region) << number;
    }
}

// Each preset the application offers goes to the radio as the preset it names,
// and reads back as itself.
TEST(LoRaSettings, WritesEveryOfferedPresetAsItself) {
    // The numbers are the radio's enumeration values that each offered preset must be written as;
    // for example, longModerate goes out as 7.
    const std::vector<std::pair<ModemPreset, int>> presets = {
        {ModemPreset::longFast, 0},   {ModemPreset::longModerate, 7}, {ModemPreset::mediumSlow, 3},
        {ModemPreset::mediumFast, 4}, {ModemPreset::shortSlow, 5},    {ModemPreset::shortFast, 6},
    };
    for (const auto& [preset, number] : presets) {
        RadioSettings settings;
        settings.modemPreset = preset;
        settings.region = Region::eu868;
        // The second argument is the radio's reported section, here an empty one.
        const LoRa lora = loRaFromRadioSettings(settings, {});
        EXPECT_EQ(lora.modem_preset(), number);
        EXPECT_EQ(lora.region(), LoRa::EU_868);
        // Reading the written section back must give the same settings, so writing and reading
        // agree for each offered preset.
        EXPECT_EQ(radioSettingsFromLoRa(lora), settings);
    }
}

// The radio's region or preset stays when the settings only repeat what it
// was reported as; a value the settings name differently is written.
TEST(LoRaSettings, KeepsTheRadiosOwnValueWhereTheSettingsRepeatTheReport) {
    struct RegionCase {
        int radio;
        Region wanted;
        int written;
    };
    // Each case traces the rule. A radio on US reads as unset, and wanting unset repeats that
    // report, so US is written back unchanged. A radio on EU_868 reads as eu868, so wanting unset
    // differs and UNSET is written.
    for (const auto& c : std::vector<RegionCase>{
             {LoRa::US, Region::unset, LoRa::US},         {LoRa::US, Region::eu868, LoRa::EU_868},
             {99, Region::unset, 99},                     {LoRa::UNSET, Region::eu868, LoRa::EU_868},
             {LoRa::EU_868, Region::unset, LoRa::UNSET},  {LoRa::EU_868, Region::eu868, LoRa::EU_868},
         }) {
        LoRa radio;
        radio.set_region(static_cast<LoRa::RegionCode>(c.radio));
        // The settings start as exactly what the radio reports, so only the field changed next can
        // differ from the report.
        RadioSettings settings = radioSettingsFromLoRa(radio);
        settings.region = c.wanted;
        EXPECT_EQ(loRaFromRadioSettings(settings, radio).region(), c.written) << c.radio;
    }

    struct PresetCase {
        int radio;
        ModemPreset wanted;
        int written;
    };
    // SHORT_TURBO reads as longFast, so wanting longFast keeps SHORT_TURBO. MEDIUM_FAST reads as
    // mediumFast, so wanting longFast differs and LONG_FAST is written.
    for (const auto& c : std::vector<PresetCase>{
             {LoRa::SHORT_TURBO, ModemPreset::longFast, LoRa::SHORT_TURBO},
             {LoRa::LONG_SLOW, ModemPreset::longFast, LoRa::LONG_SLOW},
             {LoRa::SHORT_TURBO, ModemPreset::shortFast, LoRa::SHORT_FAST},
             {17, ModemPreset::longFast, 17},
             {LoRa::MEDIUM_FAST, ModemPreset::longFast, LoRa::LONG_FAST},
             {LoRa::LONG_FAST, ModemPreset::longModerate, LoRa::LONG_MODERATE},
         }) {
        LoRa radio;
        radio.set_modem_preset(static_cast<LoRa::ModemPreset>(c.radio));
        RadioSettings settings = radioSettingsFromLoRa(radio);
        settings.modemPreset = c.wanted;
        EXPECT_EQ(loRaFromRadioSettings(settings, radio).modem_preset(), c.written) << c.radio;
    }
}

// Neither NaN nor negative infinity passes through to the settings; both must read as 0.
TEST(LoRaSettings, ReportsANonFiniteOverrideFrequencyAsNone) {
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
        LoRa lora;
        lora.set_override_frequency(value);
        EXPECT_EQ(radioSettingsFromLoRa(lora).overrideFrequency, 0.0F);
    }
}

}  // namespace
