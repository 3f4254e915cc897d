/*
 * Builds the texts of the two local-network notifications and the delay phrase that the departure
 * text names. Each notification's identifier is a fixed prefix plus the device id, so the left and
 * returned notices of one device never share an identifier with each other or with another
 * device's.
 */
#include "Valdrun/localnetwork/LocalNetworkAlerts.h"

#include "Valdrun/platform/ShownName.h"

#include <cmath>
#include <limits>

namespace valdrun {

namespace {

// Truncated toward zero; a value with no whole-number form counts as 0.
qint64 wholePart(double value) {
    // Values past ±9e18, infinities and NaN give 0, so the cast to qint64 (whose limit is about
    // 9.22e18) always has a representable value to convert.
    const double whole = std::trunc(value);
    if (!std::isfinite(whole) || std::abs(whole) > 9.0e18) return 0;
    return static_cast<qint64>(whole);
}

}  // namespace

QString lossDelayText(double seconds) {
    // Worked cases: 5400 s gives 1.5 hours, truncated to "1 hour"; 7200 s gives "2 hours"; 90 s
    // gives "1 minute"; 30 s gives "0 minute". A NaN fails every comparison and reaches the minute
    // line, where wholePart turns it into "0 minute".
    if (seconds >= 86400) return "1 day";
    if (seconds >= 3600) return QString::number(wholePart(seconds / 3600)) + " hour" + (seconds >= 7200 ? "s" : "");
    return QString::number(wholePart(seconds / 60)) + " minute" + (seconds >= 120 ? "s" : "");
}

Notification departureNotification(const core::LocalNetworkDevice& device) {
    const auto name = shownName(device.name);
    return {"local-network-left-" + QString::fromStdString(device.id), "Device left the network",
            name + " has not been available on the Local Network for " + lossDelayText(device.lossAlertDelay) + "."};
}

Notification returnNotification(const core::LocalNetworkDevice& device) {
    const auto name = shownName(device.name);
    return {"local-network-returned-" + QString::fromStdString(device.id), "Device returned to the network",
            name + " is available on the Local Network again."};
}

}  // namespace valdrun
