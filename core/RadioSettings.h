#pragma once

#include "RawValueEnum.h"

#include <JsonWire.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace valdrun::core {

// Regulatory region of the base radio.
enum class Region { unset, eu868 };

template <>
struct RawValues<Region> {
    static constexpr std::array cases{
        std::pair{Region::unset, std::string_view("unset")},
        std::pair{Region::eu868, std::string_view("eu868")},
    };
};

// Modem preset of the base radio.
enum class ModemPreset { longFast, longModerate, mediumSlow, mediumFast, shortSlow, shortFast };

template <>
struct RawValues<ModemPreset> {
    static constexpr std::array cases{
        std::pair{ModemPreset::longFast, std::string_view("longFast")},
        std::pair{ModemPreset::longModerate, std::string_view("longModerate")},
        std::pair{ModemPreset::mediumSlow, std::string_view("mediumSlow")},
        std::pair{ModemPreset::mediumFast, std::string_view("mediumFast")},
        std::pair{ModemPreset::shortSlow, std::string_view("shortSlow")},
        std::pair{ModemPreset::shortFast, std::string_view("shortFast")},
    };
};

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
struct jsonwire::Codec<valdrun::core::Region> : valdrun::core::RawValueCodec<valdrun::core::Region> {};
template <>
struct jsonwire::Codec<valdrun::core::ModemPreset> : valdrun::core::RawValueCodec<valdrun::core::ModemPreset> {};
template <>
struct jsonwire::Codec<valdrun::core::RadioSettings> {
    static valdrun::core::RadioSettings decode(const Json& v) { return valdrun::core::RadioSettings::fromJson(v); }
    static Json encode(const valdrun::core::RadioSettings& v) { return v.toJson(); }
};
