#pragma once

#include "core/RawValueEnum.h"

#include "jsonwire/BridgeVocabulary.h"
#include "jsonwire/JsonWire.h"

#include <cstdint>

namespace valdrun::core {

// Regulatory region and modem preset of the base radio, as the bridge names them.
using Region = bridgewire::Region;
using ModemPreset = bridgewire::ModemPreset;

// The base radio's LoRa settings, as the bridge reports and writes them. The
// settings view edits a copy and compares it with the last settings read to
// tell whether anything changed.
struct RadioSettings {
    RadioSettings(bool usePreset, Region region, ModemPreset modemPreset, std::uint32_t hopLimit,
                  std::uint32_t channelNum, bool txEnabled, std::int32_t txPower, bool rxBoostedGain,
                  bool overrideDutyCycle, float overrideFrequency)
        : usePreset(usePreset),
          region(region),
          modemPreset(modemPreset),
          hopLimit(hopLimit),
          channelNum(channelNum),
          txEnabled(txEnabled),
          txPower(txPower),
          rxBoostedGain(rxBoostedGain),
          overrideDutyCycle(overrideDutyCycle),
          overrideFrequency(overrideFrequency) {}

    bool usePreset;
    Region region;
    ModemPreset modemPreset;
    std::uint32_t hopLimit;
    std::uint32_t channelNum;  // frequency slot; 0 lets the radio choose
    bool txEnabled;
    std::int32_t txPower;  // dBm; 0 is the regional default
    bool rxBoostedGain;
    bool overrideDutyCycle;
    float overrideFrequency;  // MHz; 0 for none

    // All ten keys are written, and all ten are required when reading.
    jsonwire::Json toJson() const;
    // Throws jsonwire::DecodeError when a key is missing or null, a value has the
    // wrong type or range, or an enumeration text is not one of its raw values.
    static RadioSettings fromJson(const jsonwire::Json& object);

    friend bool operator==(const RadioSettings&, const RadioSettings&) = default;
};

}  // namespace valdrun::core

template <>
struct jsonwire::Codec<valdrun::core::RadioSettings> {
    static valdrun::core::RadioSettings decode(const Json& v) { return valdrun::core::RadioSettings::fromJson(v); }
    static Json encode(const valdrun::core::RadioSettings& v) { return v.toJson(); }
};
