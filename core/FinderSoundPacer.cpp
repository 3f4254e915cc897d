/*
 * Decides whether the finder's guidance sound plays now, from the device's proximity band and when
 * it was last heard. The only state is the time of the last sound, which soundDue() sets whenever
 * it answers yes.
 */
#include "core/FinderSoundPacer.h"

namespace valdrun::core {

using namespace std::chrono_literals;

namespace {

constexpr auto silentAfter = 5s;  // no sound while the signal is lost

}  // namespace

std::optional<std::chrono::milliseconds> FinderSoundPacer::interval(BluetoothProximityBand band) {
    switch (band) {
    case BluetoothProximityBand::veryClose: return 350ms;
    case BluetoothProximityBand::nearby: return 700ms;
    case BluetoothProximityBand::fartherAway: return 1200ms;
    case BluetoothProximityBand::weak: break;
    }
    return std::nullopt;
}

bool FinderSoundPacer::soundDue(BluetoothProximityBand band, Uptime lastHeard, Uptime now) {
    // The comparison is strict, so a device last heard exactly 5 s ago still sounds.
    if (now - lastHeard > silentAfter) return false;
    const auto least = interval(band);
    if (!least) return false;
    // Example: in the nearby band (700 ms), with a last sound at 10.0 s, 10.5 s is not due and
    // 10.7 s is.
    if (lastSound_ && now - *lastSound_ < *least) return false;
    lastSound_ = now;
    return true;
}

}  // namespace valdrun::core
