#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace valdrun::core {

// One entry of an "Alert after" menu: the delay it stores, in seconds.
struct AlertDelayChoice {
    double seconds;
    std::string_view label;
    bool dividerBefore = false;  // the menu draws a divider above this entry
};

// Bluetooth signal loss: 15 s, 30 s, 1 and 2 minutes, a divider, then
// 15 and 30 minutes, 1 hour and 1 day.
std::span<const AlertDelayChoice> bluetoothLossAlertDelayChoices();

// Local network departure: 5, 10, 15 and 30 minutes, 1 hour and 1 day.
std::span<const AlertDelayChoice> localNetworkLossAlertDelayChoices();

// The entry whose delay equals the stored one exactly; none when the stored
// delay is no choice (the menu then shows no selection).
std::optional<std::size_t> alertDelayChoiceIndex(std::span<const AlertDelayChoice> choices, double storedSeconds);

}  // namespace valdrun::core
