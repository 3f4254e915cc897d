#pragma once

#include "core/LocalNetworkDevice.h"
#include "core/Uptime.h"

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace valdrun::core {

// When local-network devices are reported gone from the network, and back.
//
// Only armed devices (tracked, with their alert on) are watched. A session
// runs from a start of browsing to its stop. An armed device counts as gone
// from the first report of the session that misses it after one that saw it;
// once gone for its delay it is reported, once per absence. Its next report
// online, in this session or a later one, is its return. A new session
// forgets who was seen and since when anyone is gone, not the reports: every
// device must be seen online again before it can be reported.
class LocalNetworkLossWatch {
public:
    // Where an armed device stands, as the monitor texts tell it.
    enum class Status {
        online,         // "Online · alarm armed"
        alertSent,      // "Offline · alert sent"
        waiting,        // "Waiting to see this device online"
        gracePeriod,    // "Offline · waiting for grace period"
    };

    struct Changes {
        std::vector<std::string> returned;  // return alerts due, in list order
        std::vector<std::string> departed;  // departure alerts due, in list order
    };

    // Both forget who was seen and since when anyone is gone.
    void openSession();
    void closeSession();
    bool isSessionOpen() const { return sessionOpen_; }

    // Tracking a device (switching its alert on tracks it too) while it is
    // online counts as seeing it in this session.
    void tracked(const LocalNetworkDevice& device);
    // No return alert follows.
    void alertSwitchedOff(const std::string& id);
    // Tracking stopped or the device forgotten: everything about it goes.
    void forget(const std::string& id);
    // The absence of a device not online counts anew from `now`; an earlier
    // report is forgotten, so it can be reported again.
    void delayChanged(const LocalNetworkDevice& device, Uptime now);

    // After a report has marked every device online or not: the returns,
    // then the departures now due (each counts as reported from here on).
    Changes reportReceived(std::span<const LocalNetworkDevice> devices, Uptime now);
    // The departures due at `now`, in list order; none while no session runs.
    std::vector<std::string> dueDepartures(std::span<const LocalNetworkDevice> devices, Uptime now);

    Status status(const LocalNetworkDevice& device) const;

private:
    static bool isArmed(const LocalNetworkDevice& device) { return device.isTracked && device.lossAlertEnabled; }

    bool sessionOpen_ = false;
    std::set<std::string> heardThisSession_;
    std::map<std::string, Uptime> offlineSince_;
    std::set<std::string> reported_;  // kept across sessions: a return can come in a later one
};

}  // namespace valdrun::core
