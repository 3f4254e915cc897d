/*
 * Turns the local-network monitor's device list into sidebar rows and keeps the sidebar's
 * placeholder, state line and selection in step. Each display-clock advance rebuilds every row
 * from the monitor through the core row, subtitle, badge and symbol helpers. It hands the rows to
 * the row model and then emits `changed`, so all bound properties re-read together. The selection
 * lives in the shared ContentViewState as a device ID, and this presenter only maps it to and from
 * row indices, so it survives rows being rebuilt or reordered.
 */
#include "Valdrun/panes/localnetwork/LocalNetworkSidebarPresenter.h"

#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/DeviceRowListModel.h"
#include "Valdrun/panes/SymbolBadges.h"
#include "Valdrun/platform/ShownName.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/LocalNetworkPaneTexts.h"

namespace valdrun {

LocalNetworkSidebarPresenter::LocalNetworkSidebarPresenter(LocalNetworkBrowser& monitor, ContentViewState& state,
                                                           DisplayClock& clock, QObject* parent)
    : QObject(parent), monitor_(monitor), state_(state), clock_(clock), rows_(new DeviceRowListModel(this)) {
    connect(&clock_, &DisplayClock::advanced, this, &LocalNetworkSidebarPresenter::update);
    // A selection change alters no row, only `selectedRow`, so it is forwarded straight to
    // `changed` without a rebuild.
    connect(&state_, &ContentViewState::selectedLocalNetworkIDChanged, this, &LocalNetworkSidebarPresenter::changed);
    // Fills the model before QML first binds to `rows`.
    update();
}

// The list replaces the placeholder as soon as the monitor knows any device, online or offline.
bool LocalNetworkSidebarPresenter::showsList() const { return !monitor_.devices().empty(); }

QString LocalNetworkSidebarPresenter::placeholderTitle() const {
    return monitor_.isScanning() ? QStringLiteral("Looking for devices") : QStringLiteral("No Local Network devices");
}

QString LocalNetworkSidebarPresenter::placeholderDescription() const {
    return monitor_.isScanning() ? QStringLiteral("Bonjour devices will appear as they announce services.")
                                 : QStringLiteral("Start a scan to listen for devices on this network.");
}

QString LocalNetworkSidebarPresenter::state() const { return monitor_.state(); }

int LocalNetworkSidebarPresenter::selectedRow() const {
    const auto& selection = state_.selectedLocalNetworkID();
    // Looked up by ID on every read, so the index follows the device when rows above it are added
    // or removed.
    return selection ? rows_->rowOf(QString::fromStdString(*selection)) : -1;
}

void LocalNetworkSidebarPresenter::select(int row) {
    const auto& rows = rows_->rows();
    // Out-of-range rows, such as -1 from a list with no current item, are ignored and leave the
    // selection as it was.
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    state_.setSelectedLocalNetworkID(rows[static_cast<std::size_t>(row)].id.toStdString());
}

void LocalNetworkSidebarPresenter::update() {
    const auto& devices = monitor_.devices();
    std::vector<DeviceRow> rows;
    // `localNetworkSidebarRows` decides the order and section of the rows; each entry points back
    // into `devices` by index, so `devices` must not change during the loop.
    for (const auto& entry : core::localNetworkSidebarRows(devices)) {
        const auto& device = devices[entry.index];
        DeviceRow row;
        row.id = QString::fromStdString(device.id);
        row.section = qText(core::localNetworkSectionTitle(entry.section));
        row.name = shownName(device.name);
        // Only offline devices pass the clock's relative last-seen text; online ones pass an empty
        // text in its place.
        row.subtitle = QString::fromStdString(core::localNetworkRowSubtitle(
            device.isOnline, device.serviceSummary(),
            device.isOnline ? std::string() : clock_.relativeText(device.lastSeen).toStdString()));
        row.setSymbol(core::localNetworkPresenceSymbol(device.isOnline));
        row.badges = symbolBadges(core::localNetworkRowBadge(device.lossAlertEnabled, device.isTracked));
        rows.push_back(std::move(row));
    }
    // The whole list is handed over at once; how that reaches the views is up to the model's
    // `setRows`.
    rows_->setRows(std::move(rows));
    // Also re-announces the placeholder, state and selection, which all derive from the monitor
    // read above.
    emit changed();
}

}  // namespace valdrun
