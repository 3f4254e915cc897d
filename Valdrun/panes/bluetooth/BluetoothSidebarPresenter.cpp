/*
 * Builds the Bluetooth sidebar's rows from the monitor's tracked and heard devices, and maps the
 * list's row selection to and from the shared selected device identifier. Each clock advance runs
 * update, which asks the core for the order of sections, fills each row's texts, symbol and
 * badges, hands all rows to the list model and then emits changed. A selection change only
 * re-announces the properties, since no row depends on it. Rows carry identifiers as brace-less
 * UUID text, so selectedRow and select convert between that text and the stored identifier.
 */
#include "Valdrun/panes/bluetooth/BluetoothSidebarPresenter.h"

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/DeviceRowListModel.h"
#include "Valdrun/panes/SymbolBadges.h"
#include "Valdrun/panes/bluetooth/BluetoothSelection.h"
#include "Valdrun/platform/QtUuid.h"
#include "Valdrun/platform/ShownName.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/BluetoothPaneTexts.h"

#include <algorithm>

namespace valdrun {

BluetoothSidebarPresenter::BluetoothSidebarPresenter(BluetoothTrackerManager& monitor, ContentViewState& state,
                                                     DisplayClock& clock, QObject* parent)
    : QObject(parent), monitor_(monitor), state_(state), clock_(clock), rows_(new DeviceRowListModel(this)) {
    // Rebuilding on each advance refreshes both the device lists and the relative times shown in
    // tracked subtitles.
    connect(&clock_, &DisplayClock::advanced, this, &BluetoothSidebarPresenter::update);
    // Rows do not depend on the selection, so only changed is emitted, and the view re-reads
    // selectedRow.
    connect(&state_, &ContentViewState::selectedBluetoothIDChanged, this, &BluetoothSidebarPresenter::changed);
    // Fills the rows at once, so the list is not empty until the clock first advances.
    update();
}

bool BluetoothSidebarPresenter::showsList() const {
    // True as soon as either list has a device; the placeholder shows only while both are empty.
    return !monitor_.devices().isEmpty() || !monitor_.trackedDevices().isEmpty();
}

QString BluetoothSidebarPresenter::nearbyTitle() {
    return qText(core::bluetoothSidebarSectionTitle(core::BluetoothSidebarSection::nearby));
}

bool BluetoothSidebarPresenter::showsEmptyNearby() const {
    const auto& rows = rows_->rows();
    const QString nearby = nearbyTitle();
    // The empty Nearby note shows when devices exist but no row is in that section, e.g. every row
    // is a tracked device. Sections are compared by their shown title, the same text update writes
    // into each row.
    return showsList() && std::none_of(rows.begin(), rows.end(), [&](const auto& row) { return row.section == nearby; });
}

QString BluetoothSidebarPresenter::placeholderTitle() const {
    // Depends on whether a scan runs, so this title notifies on changed instead of being constant.
    return monitor_.isScanning() ? QStringLiteral("Looking for devices") : QStringLiteral("No Bluetooth devices found");
}

QString BluetoothSidebarPresenter::placeholderDescription() {
    return QStringLiteral("Devices appear as the computer hears them during this scan.");
}

QString BluetoothSidebarPresenter::state() const { return monitor_.state(); }

int BluetoothSidebarPresenter::selectedRow() const {
    const auto& selection = state_.selectedBluetoothID();
    // Finds the selection by its identifier text among the current rows; -1 when nothing is
    // selected or the selected device has no row.
    return selection ? rows_->rowOf(bluetoothIDText(*selection)) : -1;
}

void BluetoothSidebarPresenter::select(int row) {
    const auto& rows = rows_->rows();
    // A row outside 0..count-1, e.g. -1, is ignored and the selection stays as it is.
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    // The row's identifier text is parsed back into the stored identifier; the state's change
    // signal then reaches changed through the constructor's connection.
    state_.setSelectedBluetoothID(fromQUuid(QUuid(rows[static_cast<std::size_t>(row)].id)));
}

void BluetoothSidebarPresenter::update() {
    const auto& tracked = monitor_.trackedDevices();
    const auto& heard = monitor_.devices();
    // Only identifiers go to the core, which returns entries of a section and an index into the
    // matching list; those indexes are used directly on tracked and heard below, so the ID vectors
    // must keep the lists' order.
    std::vector<jsonwire::Uuid> trackedIDs;
    std::vector<jsonwire::Uuid> heardIDs;
    for (const auto& device : tracked) trackedIDs.push_back(device.id);
    for (const auto& device : heard) heardIDs.push_back(device.id);

    std::vector<DeviceRow> rows;
    for (const auto& entry : core::bluetoothSidebarRows(trackedIDs, heardIDs)) {
        DeviceRow row;
        row.section = qText(core::bluetoothSidebarSectionTitle(entry.section));
        if (entry.section == core::BluetoothSidebarSection::tracked) {
            const auto& device = tracked[static_cast<qsizetype>(entry.index)];
            // A tracked device is live when the current scan has its identifier too; then the
            // subtitle gets its smoothed signal, otherwise the clock's relative time since it was
            // last heard, and the other argument stays empty.
            const auto live = std::find_if(heard.begin(), heard.end(), [&](const auto& d) { return d.id == device.id; });
            const bool isLive = live != heard.end();
            row.id = bluetoothIDText(device.id);
            row.name = shownName(device.name);
            row.subtitle = QString::fromStdString(core::trackedBluetoothDevicePresence(
                isLive ? std::optional(live->smoothedRSSI) : std::nullopt,
                isLive ? std::string() : clock_.relativeText(device.lastSeen).toStdString()));
            row.setSymbol(core::trackedBluetoothDeviceSymbol(isLive));
            // Badges are chosen from whether a latitude is stored and whether the loss alert is
            // on.
            row.badges = symbolBadges(
                core::trackedBluetoothDeviceBadges(device.latitude.has_value(), device.lossAlertEnabled));
        } else {
            const auto& device = heard[static_cast<qsizetype>(entry.index)];
            row.id = bluetoothIDText(device.id);
            row.name = shownName(device.name);
            row.subtitle = QString::fromStdString(core::nearbyBluetoothDeviceCaption(device.isMeshtastic, device.smoothedRSSI));
            // The finder's mark goes by the device it looks for, running or not.
            const bool isBeingFound = monitor_.trackedID() == device.id;
            row.setSymbol(core::nearbyBluetoothDeviceSymbol(isBeingFound));
            row.badges = symbolBadges(core::nearbyBluetoothDeviceBadges(isBeingFound));
        }
        rows.push_back(std::move(row));
    }
    // The whole list is replaced at once; changed follows so showsList, showsEmptyNearby,
    // placeholderTitle and state are re-read together with the rows.
    rows_->setRows(std::move(rows));
    emit changed();
}

}  // namespace valdrun
