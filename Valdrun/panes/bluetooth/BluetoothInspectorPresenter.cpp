/*
 * Supplies the Bluetooth inspector for the selected device. It shows the tracked record's name,
 * last place and signal, the live device's strength, proximity and sample count, and the
 * loss-alert settings. Each getter looks up the live device and the tracked record afresh by the
 * selected id in `ContentViewState`, and falls back to an empty or default value when the one it
 * needs is missing. Actions take the selected id or the live device and call the monitor; each
 * does nothing without them. All properties share `changed`, fired by the display clock and by
 * selection changes.
 */
#include "Valdrun/panes/bluetooth/BluetoothInspectorPresenter.h"

#include "Valdrun/panes/AlertDelayMenu.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/bluetooth/BluetoothSelection.h"
#include "Valdrun/platform/ShownName.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/BluetoothPaneTexts.h"
#include "core/TrackedBluetoothDevice.h"

#include <QLocale>

namespace valdrun {

BluetoothInspectorPresenter::BluetoothInspectorPresenter(BluetoothTrackerManager& monitor, ContentViewState& state,
                                                         DisplayClock& clock, QObject* parent)
    : QObject(parent), monitor_(monitor), state_(state), clock_(clock) {
    connect(&clock_, &DisplayClock::advanced, this, &BluetoothInspectorPresenter::changed);
    connect(&state_, &ContentViewState::selectedBluetoothIDChanged, this, &BluetoothInspectorPresenter::changed);
}

bool BluetoothInspectorPresenter::isLive() const {
    return selectedBluetoothDevice(monitor_, state_.selectedBluetoothID()).has_value();
}

bool BluetoothInspectorPresenter::isTracked() const {
    return selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID()).has_value();
}

// The title is the display form of `name()`. `name()` itself returns the stored text unchanged, as
// the value a rename starts from.
QString BluetoothInspectorPresenter::title() const { return shownName(name()); }

QString BluetoothInspectorPresenter::name() const {
    const auto& selection = state_.selectedBluetoothID();
    // The tracked record's name, stored as `std::string`, takes precedence over the name the live
    // device announces.
    if (const auto tracked = selectedTrackedBluetoothDevice(monitor_, selection)) return QString::fromStdString(tracked->name);
    if (const auto live = selectedBluetoothDevice(monitor_, selection)) return live->name;
    return {};
}

QString BluetoothInspectorPresenter::subtitle() const {
    const auto live = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    // The subtitle can only say Meshtastic while the device is heard. A tracked device that is out
    // of range falls back to the generic text.
    return live && live->isMeshtastic ? QStringLiteral("Meshtastic over Bluetooth")
                                      : QStringLiteral("Bluetooth Low Energy device");
}

void BluetoothInspectorPresenter::rename(const QString& name) {
    // The call is made for any selection; whether a record exists to rename is left to the
    // monitor.
    if (const auto& selection = state_.selectedBluetoothID()) monitor_.renameTrackedDevice(*selection, name);
}

QString BluetoothInspectorPresenter::lastHeardText() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    return tracked ? clock_.absoluteText(tracked->lastSeen) : QString();
}

QString BluetoothInspectorPresenter::lastSignalText() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    return tracked ? QString::number(tracked->lastRSSI) + QStringLiteral(" dBm") : QString();
}

QString BluetoothInspectorPresenter::statusText() const {
    // "Nearby" means the monitor has a live entry for the selection right now.
    return isLive() ? QStringLiteral("Nearby") : QStringLiteral("Not currently nearby");
}

bool BluetoothInspectorPresenter::lossAlertEnabled() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    // An untracked device reports the alert as off.
    return tracked && tracked->lossAlertEnabled;
}

void BluetoothInspectorPresenter::setLossAlertEnabled(bool enabled) {
    if (const auto& selection = state_.selectedBluetoothID()) monitor_.setLossAlert(enabled, *selection);
}

QVariantList BluetoothInspectorPresenter::alertDelayChoices() {
    return alertDelayMenuEntries(core::bluetoothLossAlertDelayChoices());
}

int BluetoothInspectorPresenter::alertDelayIndex() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    // When the device is not tracked, the menu shows the delay of a default-constructed record.
    // That keeps the index within the choices rather than matching nothing.
    return alertDelayMenuIndex(core::bluetoothLossAlertDelayChoices(),
                               tracked ? tracked->lossAlertDelay : core::TrackedBluetoothDevice().lossAlertDelay);
}

void BluetoothInspectorPresenter::chooseAlertDelay(int index) {
    // `alertDelayMenuSeconds` yields no value for an index outside the choices. In that case, or
    // with no selection, nothing is set.
    const auto seconds = alertDelayMenuSeconds(core::bluetoothLossAlertDelayChoices(), index);
    const auto& selection = state_.selectedBluetoothID();
    if (seconds && selection) monitor_.setLossAlertDelay(*seconds, *selection);
}

QString BluetoothInspectorPresenter::trackingCaption() {
    return QStringLiteral(
        "The alarm is armed only after this computer hears the device during the current scan. Bluetooth range and radio "
        "conditions can cause signal loss.");
}

QString BluetoothInspectorPresenter::strengthText() const {
    const auto live = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    // The strength comes from the live device's smoothed RSSI; a device that is not heard gets a
    // fixed text instead of an empty one.
    return live ? QString::fromStdString(core::bluetoothSignalText(live->smoothedRSSI))
                : QStringLiteral("Not currently heard");
}

QString BluetoothInspectorPresenter::proximityText() const {
    const auto live = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    return live ? qText(core::bluetoothProximityBandName(live->band)) : QString();
}

QString BluetoothInspectorPresenter::liveLastSeenText() const {
    const auto live = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    return live ? clock_.relativeText(live->lastSeen) : QString();
}

QString BluetoothInspectorPresenter::measurementsText() const {
    const auto live = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    return live ? QString::number(live->sampleCount) : QString();
}

bool BluetoothInspectorPresenter::hasLocation() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    return tracked && tracked->latitude && tracked->longitude;
}

QString BluetoothInspectorPresenter::latitudeText() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    // The value is formatted in the user's locale to five decimals. For example, 52.123456 shows
    // as "52.12346", with the locale's decimal separator.
    return tracked && tracked->latitude ? QLocale().toString(*tracked->latitude, 'f', 5) : QString();
}

QString BluetoothInspectorPresenter::longitudeText() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    return tracked && tracked->longitude ? QLocale().toString(*tracked->longitude, 'f', 5) : QString();
}

bool BluetoothInspectorPresenter::isBeingFound() const {
    const auto live = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    // The qualified call reaches the free function, which the member of the same name would
    // otherwise hide.
    return live && valdrun::isBeingFound(monitor_, live->id);
}

QString BluetoothInspectorPresenter::findButtonText() const {
    return isBeingFound() ? QStringLiteral("Stop Finding") : QStringLiteral("Find Nearby");
}

// Finding needs a live device, so nothing happens when the selection is not heard. Otherwise this
// stops finding when this device is the one being found, and starts finding it when it is not.
void BluetoothInspectorPresenter::toggleFinding() {
    const auto live = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    if (!live) return;
    if (isBeingFound()) {
        monitor_.stopFinding();
    } else {
        monitor_.startFinding(live->id);
    }
}

void BluetoothInspectorPresenter::track() {
    if (const auto live = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID())) monitor_.track(*live);
}

void BluetoothInspectorPresenter::stopTracking() {
    // Stopping tracking goes by the selected id alone, so it also works for a device that is not
    // heard.
    if (const auto& selection = state_.selectedBluetoothID()) monitor_.stopTracking(*selection);
}

QString BluetoothInspectorPresenter::actionsCaption() {
    return QStringLiteral(
        "Valdrun records the computer's location when it hears a tracked device. Bluetooth signal can show proximity while "
        "the device is nearby.");
}

}  // namespace valdrun
