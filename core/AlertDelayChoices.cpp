/*
 * Holds the fixed "Alert after" menus for Bluetooth loss and local network departure, and finds
 * which entry a stored delay matches. Both tables are static, so the returned spans stay valid for
 * the whole program.
 */
#include "core/AlertDelayChoices.h"

#include <array>

namespace valdrun::core {

namespace {

constexpr std::array bluetoothChoices{
    AlertDelayChoice{15, "15 seconds"},
    AlertDelayChoice{30, "30 seconds"},
    AlertDelayChoice{60, "1 minute"},
    AlertDelayChoice{120, "2 minutes"},
    AlertDelayChoice{900, "15 minutes", true},
    AlertDelayChoice{1800, "30 minutes"},
    AlertDelayChoice{3600, "1 hour"},
    AlertDelayChoice{86400, "1 day"},
};

constexpr std::array localNetworkChoices{
    AlertDelayChoice{300, "5 minutes"},
    AlertDelayChoice{600, "10 minutes"},
    AlertDelayChoice{900, "15 minutes"},
    AlertDelayChoice{1800, "30 minutes"},
    AlertDelayChoice{3600, "1 hour"},
    AlertDelayChoice{86400, "1 day"},
};

}  // namespace

std::span<const AlertDelayChoice> bluetoothLossAlertDelayChoices() { return bluetoothChoices; }

std::span<const AlertDelayChoice> localNetworkLossAlertDelayChoices() { return localNetworkChoices; }

std::optional<std::size_t> alertDelayChoiceIndex(std::span<const AlertDelayChoice> choices, double storedSeconds) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // Exact comparison: a stored 900 matches index 4 of the Bluetooth menu and index 2 of the
        // network one, while 899.5 matches nothing.
        if (choices[i].seconds == storedSeconds) return i;
    }
    return std::nullopt;
}

}  // namespace valdrun::core
