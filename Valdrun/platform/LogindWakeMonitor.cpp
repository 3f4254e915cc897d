/*
 * Subscribes to logind's PrepareForSleep signal on the system bus and calls onWake for its false
 * case.
 */
#include "Valdrun/platform/LogindWakeMonitor.h"

#include <QDBusConnection>

namespace valdrun {

LogindWakeMonitor::LogindWakeMonitor(QObject* parent) : QObject(parent) {
    listening_ = QDBusConnection::systemBus().connect("org.freedesktop.login1", "/org/freedesktop/login1",
                                                      "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                                                      SLOT(prepareForSleep(bool)));
}

void LogindWakeMonitor::prepareForSleep(bool goingToSleep) {
    // True announces a sleep starting; only the wake, false, reaches onWake, and only when one is
    // set.
    if (!goingToSleep && onWake) onWake();
}

}  // namespace valdrun
