/*
 * Decides what the Bluetooth content column shows for the selection kept in `ContentViewState`,
 * and supplies the texts and coordinates for that view. Each getter looks up two things afresh by
 * the same selected id: the live device the monitor hears now and the tracked record. From these
 * it derives its value. All properties share the single `changed` signal, fired by the display
 * clock and by selection changes. `track` and `findNearby` act only on a device that is heard now.
 */
#include "Valdrun/panes/bluetooth/BluetoothContentPresenter.h"

#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/bluetooth/BluetoothSelection.h"
#include "Valdrun/platform/ShownName.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/BluetoothPaneTexts.h"

namespace valdrun {

BluetoothContentPresenter::BluetoothContentPresenter(BluetoothTrackerManager& monitor, ContentViewState& state,
                                                     DisplayClock& clock, QObject* parent)
    : QObject(parent), monitor_(monitor), state_(state), clock_(clock) {
    // The clock's advance is what refreshes the column as the monitor reports.
    connect(&clock_, &DisplayClock::advanced, this, &BluetoothContentPresenter::changed);
    connect(&state_, &ContentViewState::selectedBluetoothIDChanged, this, &BluetoothContentPresenter::changed);
}

BluetoothContentPresenter::Content BluetoothContentPresenter::content() const {
    const auto& selection = state_.selectedBluetoothID();
    // The live device and the tracked record can each exist without the other. For example, a
    // tracked device out of range has a record but no live entry.
    const auto live = selectedBluetoothDevice(monitor_, selection);
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, selection);
    // The four flags are worked out here, and `core::bluetoothContent` chooses the case. A
    // coordinate counts only when both latitude and longitude are present. Being found is checked
    // only for a device that is heard, since finding needs its live id.
    const auto content = core::bluetoothContent({
        .isHeard = live.has_value(),
        .isTracked = tracked.has_value(),
        .hasCoordinate = tracked && tracked->latitude && tracked->longitude,
        .isBeingFound = live && isBeingFound(monitor_, live->id),
    });
    // This maps the core's choice onto the enumeration QML reads; placeholder, and any value not
    // listed, ends at `Content::Placeholder`.
    switch (content) {
    case core::BluetoothContent::finder: return Content::Finder;
    case core::BluetoothContent::lastSeenMap: return Content::LastSeenMap;
    case core::BluetoothContent::trackingNotice: return Content::TrackingNotice;
    case core::BluetoothContent::findOrTrack: return Content::FindOrTrack;
    case core::BluetoothContent::placeholder: break;
    }
    return Content::Placeholder;
}

QString BluetoothContentPresenter::deviceName() const {
    const auto& selection = state_.selectedBluetoothID();
    // The tracked record's name comes first, so a renamed device shows its given name even while
    // it is heard. The live name is used only when the device is not tracked.
    if (const auto tracked = selectedTrackedBluetoothDevice(monitor_, selection)) return shownName(tracked->name);
    if (const auto live = selectedBluetoothDevice(monitor_, selection)) return shownName(live->name);
    return {};
}

QString BluetoothContentPresenter::deviceID() const {
    const auto& selection = state_.selectedBluetoothID();
    // With no selection the id is empty.
    return selection ? bluetoothIDText(*selection) : QString();
}

QString BluetoothContentPresenter::placeholderTitle() const {
    // Which text is shown depends on whether the monitor is scanning at the moment of reading.
    return monitor_.isScanning() ? QStringLiteral("Looking for Bluetooth devices")
                                 : QStringLiteral("Choose a Bluetooth device");
}

QString BluetoothContentPresenter::placeholderDescription() const {
    return monitor_.isScanning() ? QStringLiteral("Listening for Bluetooth devices nearby.")
                                 : QStringLiteral("Select a nearby device in the sidebar.");
}

QString BluetoothContentPresenter::noticeDescription() {
    return QStringLiteral(
        "Valdrun is tracking this device. Its last-seen location will appear after the computer has a location fix and "
        "hears the device again.");
}

QString BluetoothContentPresenter::panelDescription() {
    return QStringLiteral("Use the live Bluetooth signal to locate this device nearby.");
}

double BluetoothContentPresenter::latitude() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    // 0 is returned both when the device is not tracked and when the record lacks that coordinate.
    return tracked ? tracked->latitude.value_or(0) : 0;
}

double BluetoothContentPresenter::longitude() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    return tracked ? tracked->longitude.value_or(0) : 0;
}

QString BluetoothContentPresenter::lastSeenText() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    return tracked ? clock_.absoluteText(tracked->lastSeen) : QString();
}

QString BluetoothContentPresenter::lastSignalText() const {
    const auto tracked = selectedTrackedBluetoothDevice(monitor_, state_.selectedBluetoothID());
    // For example, a record with lastRSSI -67 gives "-67 dBm"; with no tracked record the text is
    // empty.
    return tracked ? QString::number(tracked->lastRSSI) + QStringLiteral(" dBm") : QString();
}

void BluetoothContentPresenter::track() {
    // Nothing happens when the selected device is not heard now, because tracking needs the live
    // device.
    if (const auto live = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID())) monitor_.track(*live);
}

void BluetoothContentPresenter::findNearby() {
    if (const auto live = selectedBluetoothDevice(monitor_, state_.selectedBluetoothID())) monitor_.startFinding(live->id);
}

}  // namespace valdrun
