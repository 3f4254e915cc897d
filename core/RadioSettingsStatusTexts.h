#pragma once

#include <string_view>

namespace valdrun::core {

// The status line of the base radio settings tab while the settings are read
// from the radio or applied to it. The lines that describe the connection
// itself are the connection texts'.
namespace RadioSettingsTexts {
inline constexpr std::string_view waitingForRadio = "Waiting for radio…";
inline constexpr std::string_view loaded = "Loaded from radio";
inline constexpr std::string_view connectFirst = "Connect the USB radio first.";
inline constexpr std::string_view reading = "Reading from radio…";
inline constexpr std::string_view couldNotRead = "Could not read settings";
inline constexpr std::string_view applying = "Applying to radio…";
inline constexpr std::string_view couldNotApply = "Could not apply settings";
inline constexpr std::string_view applied = "Applied · verifying after restart…";
}  // namespace RadioSettingsTexts

}  // namespace valdrun::core
