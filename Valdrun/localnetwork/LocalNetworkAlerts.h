#pragma once

#include "Valdrun/platform/Notifier.h"

#include "core/LocalNetworkDevice.h"

#include <QString>

namespace valdrun {

// The delay named in a departure alert: "1 day" from a day on (there is no
// count of days), else whole hours from an hour on, else whole minutes
// ("10 minutes", "1 hour", "2 hours"; under a minute "0 minute").
QString lossDelayText(double seconds);

// "Device left the network". One identifier per device, so a new departure
// replaces the last one.
Notification departureNotification(const core::LocalNetworkDevice& device);

// "Device returned to the network", likewise one identifier per device.
Notification returnNotification(const core::LocalNetworkDevice& device);

}  // namespace valdrun
