/*
 * Builds the Bluetooth monitor's user-facing texts: a status line for each central state, a loss
 * delay in its largest whole unit, the message shown when the tracking cap is reached, and the
 * lost and returned notifications. Each notification's identifier joins a prefix, the device UUID
 * and the event time in fractional seconds, so alerts for one device at different instants get
 * different identifiers.
 */
#include "Valdrun/bluetooth/BluetoothMonitorTexts.h"

#include "Valdrun/platform/ShownName.h"

#include "core/LossAlertDelay.h"
#include "core/StoreBounds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace valdrun {

QString centralStateText(CentralState state) {
    switch (state) {
    case CentralState::unsupported: return "Bluetooth Low Energy is not supported on this computer";
    case CentralState::unauthorized: return "Allow Bluetooth access in System Settings";
    case CentralState::poweredOff: return "Turn on Bluetooth to configure a tracker";
    case CentralState::poweredOn: return "Bluetooth is ready";
    // Unknown and resetting fall out of the switch to the generic unavailable text below.
    case CentralState::unknown:
    case CentralState::resetting: break;
    }
    return "Bluetooth is unavailable";
}

// A NaN delay counts as zero seconds, and a negative delay stays negative, as in "-5 seconds".
QString lossDelayDescription(double seconds) {
    // Held to the records' range, so the rounded value always fits 64 bits.
    const double limited = std::clamp(std::isnan(seconds) ? 0.0 : seconds, -core::maximumLossAlertDelay,
                                      core::maximumLossAlertDelay);
    const std::int64_t n = std::llround(limited);
    // Each larger unit truncates toward zero: 150 s gives "2 minutes" and 10800 s gives "3 hours".
    if (n < 60) return QString::number(n) + " seconds";
    if (n == 60) return "1 minute";
    if (n < 3600) return QString::number(n / 60) + " minutes";
    if (n == 3600) return "1 hour";
    if (n < 86400) return QString::number(n / 3600) + " hours";
    if (n == 86400) return "1 day";
    return QString::number(n / 86400) + " days";
}

QString trackingCapReachedMessage(const QString& name) {
    return QString("%1 is not tracked: %2 Bluetooth devices are tracked already, as many as Valdrun keeps. Stop "
                   "tracking one of them to track another.")
        .arg(name, QString::fromStdString(core::withThousands(core::StoreBounds::trackedBluetoothDevicesCap)));
}

QString alertIdentifier(const QString& prefix, const Uuid& device, Instant at) {
    // Whole seconds and the fraction apart: converting the nanosecond count
    // at once would round 0.25 s to 0.2499998.
    const auto whole = std::chrono::floor<std::chrono::seconds>(at.time_since_epoch());
    const double seconds = double(whole.count()) + std::chrono::duration<double>(at.time_since_epoch() - whole).count();
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // Fixed formatting writes a whole number such as 5 s as "5", so ".0" is appended to give every
    // identifier a fractional part; 0.25 s stays "0.25".
    if (text.find('.') == std::string::npos) text += ".0";
    return prefix + QString::fromStdString(device.toString()) + "-" + QString::fromStdString(text);
}

Notification lossNotification(const QString& name, const Uuid& device, double lossAlertDelay, Instant at) {
    // Fills the notification with the identifier, then the title, then the body, in that order.
    return {alertIdentifier("bluetooth-lost-", device, at), shownName(name) + " is no longer nearby",
            "No Bluetooth signal has been received for " + lossDelayDescription(lossAlertDelay) +
                ". Check whether the device is still nearby."};
}

Notification returnNotification(const QString& name, const Uuid& device, Instant at) {
    return {alertIdentifier("bluetooth-returned-", device, at), shownName(name) + " is nearby again",
            "Valdrun is receiving its Bluetooth signal again."};
}

}  // namespace valdrun
