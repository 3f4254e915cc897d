#pragma once

#include <QObject>
#include <QSettings>
#include <QString>

// moc (Qt 6.4) cannot parse the C++20 standard headers that the records pull
// in, and needs nothing from them.
#ifndef Q_MOC_RUN
#include "Valdrun/model/ModelSettings.h"

#include "core/BicycleMovementDetector.h"
#include "core/GuardProfile.h"
#include "core/MeshNodeTable.h"
#include "core/MeshPosition.h"

#include <cstdint>
#include <optional>
#endif

namespace valdrun {

class Clock;
class Notifier;

// The guarded device: the one node the user guards, the position marked for
// it, the radius around that mark and the profile that names the alert, and
// the watch over the node's position reports.
//
// How an alert is raised: the model hands every new position to
// checkParking(); a report of the guarded node, while a position is marked,
// goes to the movement detector, whose answer sets the status line; the first
// `moved` answer after a marking posts the movement notification.
//
// The guarded node lives in the settings only: guardedNodeID() reads it on
// every call, so all readers agree with the stored value. The other state is
// held here and announced on every assignment, also of an equal value.
//
// Main thread only. The model owns it and shows its state under the model's
// own names.
class GuardedDevice final : public QObject {
    Q_OBJECT

public:
    // Reads the radius, the profile and the marked position from the settings,
    // writing the radius and a known profile back, and takes over a guarded
    // node kept by an earlier version. `nodes` supplies the guarded node's
    // current position when it is marked.
    GuardedDevice(QSettings& settings, Clock& clock, Notifier& notifier, const core::MeshNodeTable& nodes,
                  QObject* parent = nullptr);

    std::optional<std::uint32_t> guardedNodeID() const;
    // Guards `number` instead. The mark, the count and the alert stay: the new
    // node's reports are measured against the position marked before.
    void setGuarded(std::uint32_t number);
    // Guards no node any more, and forgets the mark.
    void clearGuardedDevice();

    double parkingRadius() const { return parkingRadius_; }
    // Also stores the radius in the settings. It applies from the next report.
    void setParkingRadius(double metres);
    core::GuardProfile guardProfile() const { return guardProfile_; }
    // Also stores the profile in the settings. It names a later alert.
    void setGuardProfile(core::GuardProfile profile);
    const std::optional<core::MeshPosition>& parkedPosition() const { return parkedPosition_; }
    const QString& parkingStatus() const { return parkingStatus_; }

    // Marks the guarded node's current position and arms the guard for one
    // more alert. False, changing nothing, when no node is guarded or it has
    // no position to measure from.
    [[nodiscard]] bool markGuardedPosition();
    // Forgets the mark, also in the settings.
    void clearParking();

    // Evaluates a new position report of `nodeNumber` (see above).
    void checkParking(const core::MeshPosition& position, std::uint32_t nodeNumber);

signals:
    void guardedNodeChanged();
    void parkingRadiusChanged();
    void guardProfileChanged();
    void parkedPositionChanged();
    void parkingStatusChanged();

private:
    void setParkedPosition(std::optional<core::MeshPosition> position);
    void setParkingStatus(QString status);
    void postMovementAlert(double distance);

    ModelSettings settings_;
    Clock& clock_;
    Notifier& notifier_;
    const core::MeshNodeTable& nodes_;

    double parkingRadius_ = 75;
    core::GuardProfile guardProfile_ = core::GuardProfile::general;
    std::optional<core::MeshPosition> parkedPosition_;
    QString parkingStatus_;
    // The two that every marking and clearing start afresh.
    core::BicycleMovementDetector movementDetector_{2};
    bool hasSentMovementAlert_ = false;
};

}  // namespace valdrun
