/*
 * Covers the RadioSettings enums, equality and JSON coding, and the serial-port name filter. Enum
 * lookups by raw value are exact, so variants in case or separator give nullopt. toJson writes all
 * ten keys sorted; fromJson requires each key and throws DecodeError for wrong types or
 * out-of-range values. A non-finite frequency makes encodeLine return nullopt.
 * isSupportedDeviceName accepts only bare device names that start with a known prefix in its exact
 * case.
 */
#include "core/MeshtasticSerialPort.h"
#include "core/RadioSettings.h"

#include <gtest/gtest.h>

#include <limits>

using namespace valdrun::core;
using jsonwire::DecodeError;
using jsonwire::Json;

namespace {

RadioSettings euSettings() {
    return RadioSettings(true, Region::eu868, ModemPreset::longFast, 3, 0, true, 27, true, false, 869.525f);
}

}  // namespace

TEST(RadioSettingsEnums, CasesInOrderAndExactRawValueLookup) {
    EXPECT_EQ(allCases<Region>(), (std::array{Region::unset, Region::eu868}));
    const auto presets = allCases<ModemPreset>();
    ASSERT_EQ(presets.size(), 6u);
    EXPECT_EQ(presets.front(), ModemPreset::longFast);
    EXPECT_EQ(presets.back(), ModemPreset::shortFast);
    // Every preset survives rawValue followed by fromRawValue.
    for (const auto preset : presets) EXPECT_EQ(fromRawValue<ModemPreset>(rawValue(preset)), preset);

    EXPECT_EQ(fromRawValue<Region>("eu868"), Region::eu868);
    EXPECT_EQ(id(Region::eu868), "eu868");
    for (const char* text : {"EU868", "eu_868", "EU_868", ""}) EXPECT_EQ(fromRawValue<Region>(text), std::nullopt);
    EXPECT_EQ(fromRawValue<ModemPreset>("LongFast"), std::nullopt);
}

TEST(RadioSettings, EqualityComparesEveryFieldAndFrequencyNumerically) {
    auto edited = euSettings();
    EXPECT_EQ(edited, euSettings());
    // The frequency is compared by value, so 869.5 against 869.525 is a difference.
    edited.overrideFrequency = 869.5f;
    EXPECT_NE(edited, euSettings());
    edited = euSettings();
    edited.txEnabled = false;
    EXPECT_NE(edited, euSettings());
}

TEST(RadioSettings, CodingWritesAllTenKeysSortedAndRequiresThem) {
    const auto line = jsonwire::encodeLine(euSettings().toJson());
    EXPECT_EQ(line, R"({"channelNum":0,"hopLimit":3,"modemPreset":"longFast","overrideDutyCycle":false,)"
                    R"("overrideFrequency":869.525,"region":"eu868","rxBoostedGain":true,"txEnabled":true,)"
                    R"("txPower":27,"usePreset":true})");
    const Json valid = jsonwire::parse(*line);
    EXPECT_EQ(RadioSettings::fromJson(valid), euSettings());

    for (const auto& [key, value] : valid.items()) {
        Json missing = valid;
        missing.erase(key);
        EXPECT_THROW(RadioSettings::fromJson(missing), DecodeError) << key;
    }
    const auto with = [&](const char* key, Json value) {
        Json changed = valid;
        changed[key] = std::move(value);
        return changed;
    };
    // 1e39 is beyond float range and 2147483648 beyond int32, -1 is out of range for hopLimit, 1
    // is not a JSON boolean, and a frequency may not be null.
    for (const Json& bad : {with("region", "EU868"), with("region", "eu_868"), with("modemPreset", "LongFast"),
                            with("txPower", 2147483648LL), with("hopLimit", -1), with("usePreset", 1),
                            with("overrideFrequency", 1e39), with("overrideFrequency", nullptr)}) {
        EXPECT_THROW(RadioSettings::fromJson(bad), DecodeError) << bad.dump();
    }
}

TEST(RadioSettings, NonFiniteFrequencyCannotBeWritten) {
    auto settings = euSettings();
    settings.overrideFrequency = std::numeric_limits<float>::infinity();
    // Infinity has no JSON form, so encodeLine reports failure as nullopt.
    EXPECT_EQ(jsonwire::encodeLine(settings.toJson()), std::nullopt);
}

TEST(MeshtasticSerialPort, AcceptsOnlyKnownUsbSerialPrefixes) {
    // Call-out cu. names and Linux ttyACM/ttyUSB names are accepted, with any suffix after the
    // prefix, or none.
    for (const char* name : {"cu.usbmodem14101", "cu.usbserial-0001", "cu.SLAB_USBtoUART", "cu.wchusbserial1420",
                             "cu.usbmodem", "ttyACM0", "ttyUSB0", "ttyUSB12"}) {
        EXPECT_TRUE(MeshtasticSerialPort::isSupportedDeviceName(name)) << name;
    }
    // Rejected: tty. variants, prefixes in another case, full /dev paths, other devices, cu. with
    // no known kind, bare tty, and the empty name.
    for (const char* name : {"tty.usbmodem14101", "cu.USBMODEM1", "cu.slab_usbtouart", "cu.Bluetooth-Incoming-Port",
                             "/dev/cu.usbmodem14101", "", "ttyS0", "ttyacm0", "/dev/ttyACM0", "tty", "cu."}) {
        EXPECT_FALSE(MeshtasticSerialPort::isSupportedDeviceName(name)) << name;
    }
}
