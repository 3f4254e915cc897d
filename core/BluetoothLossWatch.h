#pragma once

#include "core/TrackedBluetoothDevice.h"
#include "core/Uptime.h"

#include "jsonwire/Uuid.h"

#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace valdrun::core {

// When tracked Bluetooth devices are reported lost, and back again.
//
// A scan window opens when a scan starts (and anew when the computer wakes
// during one) and closes when the scan stops. A device whose alert is on is
// reported lost once it has been heard in the current window and then not for
// its delay. It is reported once per loss: the next time it is heard, in this
// window or a later one, its return is due. Switching the alert off or
// changing the delay forgets an earlier report, so a device still away can be
// reported again.
class BluetoothLossWatch {
public:
    // A new window (also when one is open): no device counts as heard in it yet.
    void openWindow();
    void closeWindow();
    bool isWindowOpen() const { return windowOpen_; }

    // The device was last heard at `at`, without counting it as heard in this
    // window (tracking a device heard before it was tracked).
    void seen(const jsonwire::Uuid& id, Uptime at);
    // A processed advertisement of a tracked device. True when its return is
    // due: a loss was reported and its alert is on.
    bool heard(const jsonwire::Uuid& id, Uptime at, bool alertEnabled);

    // The alert was switched on. A device in the live list heard at most 5 s
    // before `now` counts as heard in this window at once.
    void alertSwitchedOn(const jsonwire::Uuid& id, std::optional<Uptime> liveLastHeard, Uptime now);
    void alertSwitchedOff(const jsonwire::Uuid& id);
    void delayChanged(const jsonwire::Uuid& id);

    // The devices whose loss is due at `now`, in list order; each counts as
    // reported from here on. None while no window is open.
    std::vector<jsonwire::Uuid> dueLossAlerts(std::span<const TrackedBluetoothDevice> devices, Uptime now);

    bool isReported(const jsonwire::Uuid& id) const { return reported_.contains(id); }
    bool isHeardInWindow(const jsonwire::Uuid& id) const { return heardInWindow_.contains(id); }

private:
    bool windowOpen_ = false;
    std::set<jsonwire::Uuid> heardInWindow_;
    std::map<jsonwire::Uuid, Uptime> lastHeard_;
    std::set<jsonwire::Uuid> reported_;  // not emptied by windows: a return can come in a later one
};

}  // namespace valdrun::core
