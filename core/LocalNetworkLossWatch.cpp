/*
 * Keeps three per-id records for armed devices: whether each was seen online this session, since
 * when it has been offline, and whether its departure was already reported. reportReceived updates
 * these from each report and then collects departures through dueDepartures, which can also be
 * polled between reports. The other calls adjust the records when the user changes tracking,
 * alerts or delays. Absence is measured as an Uptime difference converted to seconds.
 */
#include "core/LocalNetworkLossWatch.h"

#include <chrono>

namespace valdrun::core {

void LocalNetworkLossWatch::openSession() {
    sessionOpen_ = true;
    heardThisSession_.clear();
    // reported_ is left alone so that a device reported gone before the session can still raise a
    // return alert in it.
    offlineSince_.clear();
}

void LocalNetworkLossWatch::closeSession() {
    sessionOpen_ = false;
    heardThisSession_.clear();
    offlineSince_.clear();
}

void LocalNetworkLossWatch::tracked(const LocalNetworkDevice& device) {
    if (device.isOnline) heardThisSession_.insert(device.id);
}

void LocalNetworkLossWatch::alertSwitchedOff(const std::string& id) {
    offlineSince_.erase(id);
    reported_.erase(id);
}

void LocalNetworkLossWatch::forget(const std::string& id) {
    offlineSince_.erase(id);
    heardThisSession_.erase(id);
    reported_.erase(id);
}

void LocalNetworkLossWatch::delayChanged(const LocalNetworkDevice& device, Uptime now) {
    if (device.isOnline) {
        offlineSince_.erase(device.id);
    } else {
        // The clock restarts at `now` even for a device not yet heard this session; dueDepartures
        // still skips it until it is heard.
        offlineSince_[device.id] = now;
    }
    reported_.erase(device.id);
}

LocalNetworkLossWatch::Changes LocalNetworkLossWatch::reportReceived(std::span<const LocalNetworkDevice> devices,
                                                                     Uptime now) {
    Changes changes;
    for (const auto& device : devices) {
        if (!isArmed(device)) continue;
        if (device.isOnline) {
            heardThisSession_.insert(device.id);
            offlineSince_.erase(device.id);
            // erase returns how many ids it removed, so a return is listed only for a device whose
            // departure had been reported.
            if (reported_.erase(device.id) > 0) changes.returned.push_back(device.id);
        } else if (heardThisSession_.contains(device.id) && !offlineSince_.contains(device.id)) {
            offlineSince_[device.id] = now;
        }
    }
    changes.departed = dueDepartures(devices, now);
    return changes;
}

std::vector<std::string> LocalNetworkLossWatch::dueDepartures(std::span<const LocalNetworkDevice> devices,
                                                              Uptime now) {
    std::vector<std::string> due;
    if (!sessionOpen_) return due;
    for (const auto& device : devices) {
        if (!isArmed(device) || device.isOnline || !heardThisSession_.contains(device.id) ||
            reported_.contains(device.id)) {
            continue;
        }
        const auto since = offlineSince_.find(device.id);
        if (since == offlineSince_.end()) continue;
        // Example: offline since uptime 100 s and now at 700 s gives 600 s, which meets the
        // default 600 s delay.
        const double absent = std::chrono::duration<double>(now - since->second).count();
        // Written so that a delay that is not a number never comes due.
        if (!(absent >= device.lossAlertDelay)) continue;
        reported_.insert(device.id);
        due.push_back(device.id);
    }
    return due;
}

LocalNetworkLossWatch::Status LocalNetworkLossWatch::status(const LocalNetworkDevice& device) const {
    // Being online outranks an earlier report; an offline device neither reported nor timed is
    // still waiting to be seen.
    if (device.isOnline) return Status::online;
    if (reported_.contains(device.id)) return Status::alertSent;
    if (!offlineSince_.contains(device.id)) return Status::waiting;
    return Status::gracePeriod;
}

}  // namespace valdrun::core
