#pragma once

#include "Valdrun/platform/WakeMonitor.h"

#include <QObject>

namespace valdrun {

// Wake reports from systemd-logind: its PrepareForSleep(false) signal on the
// system bus marks the end of a sleep.
class LogindWakeMonitor final : public QObject, public WakeMonitor {
    Q_OBJECT
public:
    explicit LogindWakeMonitor(QObject* parent = nullptr);
    // False when the system bus could not be reached (no wake reports then).
    bool isListening() const { return listening_; }

private slots:
    void prepareForSleep(bool goingToSleep);

private:
    bool listening_ = false;
};

}  // namespace valdrun
