#pragma once

#include "core/BluetoothProximityBand.h"
#include "core/BluetoothProximityTrend.h"

#include "jsonwire/Instant.h"

#include <optional>
#include <string>
#include <string_view>

namespace valdrun::core {

// The finder's device as the content pane last looked it up.
struct BluetoothFinderSignal {
    double smoothedRSSI = 0;  // dBm
    BluetoothProximityTrend trend = BluetoothProximityTrend::acquiring;
    BluetoothProximityBand band = BluetoothProximityBand::weak;
};

// What the warmer-or-colder finder shows. Colours are theme colour names.
struct BluetoothFinderReadout {
    bool signalLost = false;
    std::string_view symbol;       // the proximity symbol
    std::string readout;           // "-58", or "Signal lost"
    bool showsUnit = false;        // "dBm" under the readout
    double meter = 0;              // 0 to 1
    std::string_view trendSymbol;
    std::string_view trendText;
    std::string_view tint;         // symbol, readout, meter and trend line

    friend bool operator==(const BluetoothFinderReadout&, const BluetoothFinderReadout&) = default;
};

// The signal counts as lost when the monitor lists no device for the finder
// (`lastHeard` none) or last heard it more than 5 s before `now`; exactly
// 5 s is not lost yet.
bool bluetoothFinderSignalLost(std::optional<jsonwire::Instant> lastHeard, jsonwire::Instant now);

// (smoothed + 100) / 55, held to 0…1 (a value that is not a number gives 0):
// -100 dBm or weaker is empty, -45 dBm or stronger full, -72.5 dBm half.
double bluetoothFinderMeter(double smoothedRSSI);

// `lastHeard`: the last-seen instant of the monitor's live entry for the
// device being found, none when it lists none.
BluetoothFinderReadout bluetoothFinderReadout(const BluetoothFinderSignal& device,
                                              std::optional<jsonwire::Instant> lastHeard, jsonwire::Instant now);

}  // namespace valdrun::core
