#pragma once

#include "Valdrun/platform/BluetoothCentral.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/platform/Notifier.h"

#include <QString>

#include <string>

namespace valdrun {

// The status line for the central's condition.
QString centralStateText(CentralState state);

// A loss-alert delay for people: "30 seconds", "1 minute", "2 hours", "3 days".
// The delay is rounded to whole seconds first; delays are held to a year, so
// every stored one has a text.
QString lossDelayDescription(double seconds);

// "<prefix><UUID>-<seconds since 1970>", the time in the shortest decimal form
// that reads back as the same double, always with a fraction ("1700000000.0").
QString alertIdentifier(const QString& prefix, const Uuid& device, Instant at);

// Why a device was not tracked: as many are tracked as the monitor keeps.
// `name` is the device's name as shown.
QString trackingCapReachedMessage(const QString& name);

Notification lossNotification(const QString& name, const Uuid& device, double lossAlertDelay, Instant at);
Notification returnNotification(const QString& name, const Uuid& device, Instant at);

}  // namespace valdrun
