/*
 * Tracks per device when it was last heard and decides which loss alerts fall due. A device can
 * come due only while the window is open, after it was heard in that window (or armed when its
 * alert was switched on), and only once. It stays reported until it is heard again or its alert or
 * delay changes. Opening or closing the window forgets who was heard.
 */
#include "core/BluetoothLossWatch.h"

#include <chrono>

namespace valdrun::core {

using namespace std::chrono_literals;

namespace {

constexpr auto armedIfHeardWithin = 5s;

}  // namespace

void BluetoothLossWatch::openWindow() {
    windowOpen_ = true;
    heardInWindow_.clear();
}

void BluetoothLossWatch::closeWindow() {
    windowOpen_ = false;
    heardInWindow_.clear();
}

// Updates the time only; without heard or alertSwitchedOn the device is never armed.
void BluetoothLossWatch::seen(const jsonwire::Uuid& id, Uptime at) { lastHeard_[id] = at; }

// Returns true only for a device earlier reported lost whose alert is on. Clearing the report lets
// a later silence alert again.
bool BluetoothLossWatch::heard(const jsonwire::Uuid& id, Uptime at, bool alertEnabled) {
    heardInWindow_.insert(id);
    lastHeard_[id] = at;
    const bool wasReported = reported_.erase(id) > 0;
    return wasReported && alertEnabled;
}

void BluetoothLossWatch::alertSwitchedOn(const jsonwire::Uuid& id, std::optional<Uptime> liveLastHeard, Uptime now) {
    // Arms only a device heard within 5 s: last heard at 6 s with now 10 s arms it, at 4 s it does
    // not.
    if (!liveLastHeard || now - *liveLastHeard > armedIfHeardWithin) return;
    heardInWindow_.insert(id);
    lastHeard_[id] = *liveLastHeard;
}

void BluetoothLossWatch::alertSwitchedOff(const jsonwire::Uuid& id) { reported_.erase(id); }

void BluetoothLossWatch::delayChanged(const jsonwire::Uuid& id) { reported_.erase(id); }

std::vector<jsonwire::Uuid> BluetoothLossWatch::dueLossAlerts(std::span<const TrackedBluetoothDevice> devices,
                                                             Uptime now) {
    std::vector<jsonwire::Uuid> due;
    if (!windowOpen_) return due;
    for (const auto& device : devices) {
        if (!device.lossAlertEnabled || !heardInWindow_.contains(device.id) || reported_.contains(device.id)) continue;
        const auto last = lastHeard_.find(device.id);
        if (last == lastHeard_.end()) continue;
        // Written so that a delay that is not a number never comes due.
        if (!(std::chrono::duration<double>(now - last->second).count() >= device.lossAlertDelay)) continue;
        reported_.insert(device.id);
        due.push_back(device.id);
    }
    return due;
}

}  // namespace valdrun::core
