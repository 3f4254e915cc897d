/*
 * Turns the finder device's smoothed signal, trend and band, together with when it was last heard,
 * into what the finder shows. Whether the signal is lost is decided first and overrides the rest:
 * a lost signal shows "Signal lost", no unit, an empty meter, the "move around" line and the
 * secondary tint, whatever the trend or band say.
 */
#include "core/BluetoothFinderReadout.h"

#include "core/BluetoothPaneTexts.h"
#include "core/SignalStrength.h"

#include <chrono>

namespace valdrun::core {

namespace {

constexpr auto signalLostAfter = std::chrono::seconds{5};

struct TrendLine {
    std::string_view symbol;
    std::string_view text;
};

// Loss is checked before the trend, so a stale trend is never shown. A steady trend shows the
// band's name instead of a fixed phrase.
TrendLine trendLine(bool signalLost, const BluetoothFinderSignal& device) {
    if (signalLost) return {"questionmark.circle", "Move around to find the signal again"};
    switch (device.trend) {
    case BluetoothProximityTrend::acquiring: return {"waveform.path.ecg", "Measuring signal…"};
    case BluetoothProximityTrend::warmer: return {"arrow.up.right", "Warmer · getting closer"};
    case BluetoothProximityTrend::steady: return {"equal", bluetoothProximityBandName(device.band)};
    // A value outside the listed cases also leaves the switch and gets the colder line.
    case BluetoothProximityTrend::colder: break;
    }
    return {"arrow.down.right", "Colder · moving away"};
}

}  // namespace

bool bluetoothFinderSignalLost(std::optional<jsonwire::Instant> lastHeard, jsonwire::Instant now) {
    // A last-heard instant later than `now` gives a negative gap, so the signal counts as present.
    return !lastHeard || now - *lastHeard > signalLostAfter;
}

double bluetoothFinderMeter(double smoothedRSSI) {
    // For example, -58 dBm gives 42 / 55, about 0.76 of the meter.
    const double value = (smoothedRSSI + 100) / 55;
    if (!(value >= 0)) return 0;  // also a value that is not a number
    if (value >= 1) return 1;
    return value;
}

BluetoothFinderReadout bluetoothFinderReadout(const BluetoothFinderSignal& device,
                                              std::optional<jsonwire::Instant> lastHeard, jsonwire::Instant now) {
    const bool lost = bluetoothFinderSignalLost(lastHeard, now);
    const TrendLine trend = trendLine(lost, device);
    // Designated initialisers must follow the struct's declaration order; reordering the fields
    // requires reordering these.
    return {
        .signalLost = lost,
        .symbol = lost ? "antenna.radiowaves.left.and.right.slash" : "dot.radiowaves.left.and.right",
        .readout = lost ? std::string("Signal lost") : wholeDbmText(device.smoothedRSSI),
        .showsUnit = !lost,
        .meter = lost ? 0.0 : bluetoothFinderMeter(device.smoothedRSSI),
        .trendSymbol = trend.symbol,
        .trendText = trend.text,
        .tint = lost ? "secondary" : bluetoothProximityBandColour(device.band),
    };
}

}  // namespace valdrun::core
