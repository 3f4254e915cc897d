/*
 * Keeps the guard over one mesh node. The constructor restores the radius, the profile and a
 * measurable mark from ModelSettings. markGuardedPosition takes the guarded node's current
 * position from the node table as the mark, and checkParking feeds each report of that node to the
 * movement detector. The detector's answer updates the status text, and the first moved answer
 * after a marking or clearing posts one critical notification through the Notifier. Marking and
 * clearing both reset the detector and the sent-alert flag and write the mark through to the
 * settings; every setter emits its signal even for an equal value.
 */
#include "Valdrun/model/GuardedDevice.h"

#include "Valdrun/platform/Clock.h"
#include "Valdrun/platform/Notifier.h"
#include "Valdrun/platform/Utf8Text.h"

#include "core/GuardStatusTexts.h"
#include "core/MeshMath.h"

#include <utility>

namespace valdrun {

namespace GuardTexts = core::GuardTexts;

namespace {

// A position the guard can measure from or to.
std::optional<core::MeshPosition> measurable(std::optional<core::MeshPosition> position) {
    // A present position whose coordinates fail the check counts as no position, and an absent one
    // stays absent, so callers test only for nullopt.
    if (position && !core::MeshMath::hasValidCoordinates(*position)) return std::nullopt;
    return position;
}

}  // namespace

GuardedDevice::GuardedDevice(QSettings& settings, Clock& clock, Notifier& notifier, const core::MeshNodeTable& nodes,
                             QObject* parent)
    : QObject(parent),
      settings_(settings),
      clock_(clock),
      notifier_(notifier),
      nodes_(nodes),
      parkingStatus_(qText(GuardTexts::noPositionMarked)) {
    // Going through the setter emits the signal and writes the radius back, so the settings hold
    // the value actually in use, even when ModelSettings fell back to its default.
    setParkingRadius(settings_.parkingRadius());
    // An absent or unknown stored profile keeps the member default, general, and writes nothing
    // back.
    if (const auto profile = settings_.guardProfile()) setGuardProfile(*profile);
    // An earlier version kept the guarded node under another key.
    if (!settings_.hasGuardedNode()) {
        // Runs only while no guardedNode key exists at all: the bikeNode number is copied to
        // guardedNode, and the profile is set to bicycle, overriding any profile read just above.
        if (const auto legacy = settings_.legacyBikeNode()) {
            settings_.setGuardedNode(*legacy);
            setGuardProfile(core::GuardProfile::bicycle);
        }
    }
    // After a restart the guard is armed afresh and may alert again. A stored
    // mark it cannot measure from leaves it unarmed, like one that does not
    // decode; either stays stored until the next marking or clearing.
    if (const auto marked = measurable(settings_.parkedPosition())) {
        // The setter is used so that the restored mark is announced; the alert flag and the
        // detector keep their initial state, so one alert can follow.
        setParkedPosition(marked);
        setParkingStatus(qText(GuardTexts::armed));
    }
}

// Nothing is cached: each read goes back to the settings, so a write by setGuarded or a removal by
// clearGuardedDevice is seen at once.
std::optional<std::uint32_t> GuardedDevice::guardedNodeID() const { return settings_.guardedNode(); }

void GuardedDevice::setGuarded(std::uint32_t number) {
    settings_.setGuardedNode(number);
    emit guardedNodeChanged();
}

void GuardedDevice::clearGuardedDevice() {
    settings_.removeGuardedNode();
    emit guardedNodeChanged();
    // Also removes the stored mark and resets the detector, so a node guarded later starts with no
    // mark.
    clearParking();
}

void GuardedDevice::setParkingRadius(double metres) {
    parkingRadius_ = metres;
    emit parkingRadiusChanged();
    settings_.setParkingRadius(metres);
}

void GuardedDevice::setGuardProfile(core::GuardProfile profile) {
    guardProfile_ = profile;
    emit guardProfileChanged();
    settings_.setGuardProfile(profile);
}

bool GuardedDevice::markGuardedPosition() {
    const auto guarded = guardedNodeID();
    // Either link can be missing, an unset guarded number or a number the table does not hold;
    // both leave the position absent and return false before any state changes.
    const core::MeshNode* node = guarded ? nodes_.find(*guarded) : nullptr;
    const auto position = measurable(node ? node->position() : std::nullopt);
    if (!position) return false;
    setParkedPosition(position);
    // Resetting both is what re-arms the guard: without it a second marking would stay silent
    // after a first alert, and the detector would keep the state it built against the old mark.
    hasSentMovementAlert_ = false;
    movementDetector_.reset();
    setParkingStatus(qText(GuardTexts::armed));
    // Written after the in-memory state; when the position has no encodable form ModelSettings
    // stores nothing, and the mark then lasts only until a restart.
    settings_.setParkedPosition(*position);
    // The alert needs the user's permission; the desktop asks only once.
    notifier_.requestAuthorization();
    return true;
}

void GuardedDevice::clearParking() {
    setParkedPosition(std::nullopt);
    hasSentMovementAlert_ = false;
    movementDetector_.reset();
    setParkingStatus(qText(GuardTexts::noPositionMarked));
    settings_.removeParkedPosition();
}

void GuardedDevice::checkParking(const core::MeshPosition& position, std::uint32_t nodeNumber) {
    // An unset guarded node is an empty optional, which equals no number, so every report is
    // ignored then, as it is while no mark is held.
    if (guardedNodeID() != nodeNumber || !parkedPosition_) return;
    // The radius is read on each call, which is why a new radius applies from the next report.
    const auto result = movementDetector_.evaluate(position, *parkedPosition_, parkingRadius_);
    // A result without a status text leaves the previous status line as it is.
    if (auto status = GuardTexts::status(result)) setParkingStatus(QString::fromStdString(*status));
    // One alert per marking; later reports only move the status line.
    if (result.kind() != core::BicycleMovementResult::Kind::moved || hasSentMovementAlert_) return;
    // The flag is set before posting, so a report that arrives during the post cannot raise a
    // second alert.
    hasSentMovementAlert_ = true;
    postMovementAlert(result.distance());
}

void GuardedDevice::postMovementAlert(double distance) {
    Notification alert;
    // The identifier is derived from the current time, so alerts posted at different times get
    // different identifiers.
    alert.identifier = QString::fromStdString(GuardTexts::alertIdentifier(clock_.now()));
    // The title follows the profile at alert time, not the profile at marking time.
    alert.title = qText(GuardTexts::alertTitle(guardProfile_));
    alert.body = QString::fromStdString(GuardTexts::alertBody(distance));
    alert.urgency = NotificationUrgency::critical;
    alert.soundName = QStringLiteral("alarm-clock-elapsed");
    notifier_.post(alert);
}

void GuardedDevice::setParkedPosition(std::optional<core::MeshPosition> position) {
    parkedPosition_ = std::move(position);
    emit parkedPositionChanged();
}

void GuardedDevice::setParkingStatus(QString status) {
    parkingStatus_ = std::move(status);
    emit parkingStatusChanged();
}

}  // namespace valdrun
