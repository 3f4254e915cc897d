#pragma once

#include "core/RadioSettings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The rules of the base radio's settings editor: the editor changes a working
// copy of the settings last read from the radio, and only an applied working
// copy reaches the radio.
namespace valdrun::core::radioediting {

// "Long Range – Fast" and so on (en dashes), as the preset picker and the
// change summary show them.
std::string_view presetLabel(ModemPreset preset);

// The region picker's one choice.
inline constexpr std::string_view eu868Label = "European Union 868 MHz";

// The working copy set to the recommended setup: EU868, LongFast with the
// preset in use, three hops, automatic frequency slot, transmitting at the
// regional default power, RX boosted gain on, no duty-cycle or frequency
// override.
RadioSettings recommended(RadioSettings workingCopy);

// Whether applying the working copy would change anything: none is never a
// change; a working copy without settings read from the radio always is.
bool hasChanges(const std::optional<RadioSettings>& workingCopy, const std::optional<RadioSettings>& radio);

// The confirmation's message: one line per changed field in a fixed order
// (region, preset, hops, frequency slot, transmit, power, RX boosted gain),
// "No settings will change." when none of those differs, and a general line
// when either side is missing.
std::string changeSummary(const std::optional<RadioSettings>& radio, const std::optional<RadioSettings>& workingCopy);

// The editor's labels.
std::string hopLimitLabel(std::uint32_t hopLimit);        // "Maximum hops: 3"
std::string frequencySlotLabel(std::uint32_t channelNum);  // "Frequency slot: Automatic" for 0
std::string transmitPowerLabel(std::int32_t txPower);      // "Regional default" for 0, else "20 dBm"

// "1 USB device available", "3 USB devices available", "No USB devices found".
std::string usbDeviceCountText(std::size_t count);

}  // namespace valdrun::core::radioediting
