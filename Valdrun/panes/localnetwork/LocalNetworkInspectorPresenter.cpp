/*
 * Backs the Local Network inspector with the selected device's status, tracking settings and
 * announced services, all read on demand from the shared view state. Getters return empty text,
 * false or an empty list when nothing is selected. Every action looks the device up again, sends
 * the change to the browser by the device's id text, and does nothing without a selection. Results
 * reach the view only through changed, which follows each clock advance and each selection change,
 * so an edit shows once the browser's signal advances the clock.
 */
#include "Valdrun/panes/localnetwork/LocalNetworkInspectorPresenter.h"

#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/panes/AlertDelayMenu.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/platform/ShownName.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/LocalNetworkDevice.h"
#include "core/LocalNetworkPaneTexts.h"

#include <QVariantMap>

namespace valdrun {

LocalNetworkInspectorPresenter::LocalNetworkInspectorPresenter(LocalNetworkBrowser& monitor, ContentViewState& state,
                                                               DisplayClock& clock, QObject* parent)
    : QObject(parent), monitor_(monitor), state_(state), clock_(clock) {
    // Edits are never echoed directly; their result returns through this connection.
    connect(&clock_, &DisplayClock::advanced, this, &LocalNetworkInspectorPresenter::changed);
    connect(&state_, &ContentViewState::selectedLocalNetworkIDChanged, this, &LocalNetworkInspectorPresenter::changed);
}

bool LocalNetworkInspectorPresenter::showsDevice() const { return state_.selectedLocalNetworkDevice().has_value(); }

QString LocalNetworkInspectorPresenter::kindSymbol() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device ? qText(core::localNetworkKindSymbol(device->kind())) : QString();
}

bool LocalNetworkInspectorPresenter::isOnline() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device && device->isOnline;
}

QString LocalNetworkInspectorPresenter::name() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device ? shownName(device->name) : QString();
}

QString LocalNetworkInspectorPresenter::presence() const {
    // Same online flag as stateText, worded for the header; both read as offline when nothing is
    // selected.
    return isOnline() ? QStringLiteral("Available now") : QStringLiteral("Seen before");
}

QString LocalNetworkInspectorPresenter::stateText() const {
    return isOnline() ? QStringLiteral("Available") : QStringLiteral("Not currently seen");
}

QString LocalNetworkInspectorPresenter::lastSeenText() const {
    const auto device = state_.selectedLocalNetworkDevice();
    // Absolute time here, unlike the relative time in the content column's note.
    return device ? clock_.absoluteText(device->lastSeen) : QString();
}

QString LocalNetworkInspectorPresenter::domainText() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device ? qText(core::localNetworkDomainText(device->domain)) : QString();
}

QString LocalNetworkInspectorPresenter::interfaceText() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device ? QString::fromStdString(core::localNetworkInterfacesText(device->interfaceNames)) : QString();
}

bool LocalNetworkInspectorPresenter::isTracked() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device && device->isTracked;
}

bool LocalNetworkInspectorPresenter::lossAlertEnabled() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device && device->lossAlertEnabled;
}

void LocalNetworkInspectorPresenter::setLossAlertEnabled(bool enabled) {
    if (const auto device = state_.selectedLocalNetworkDevice()) {
        // The browser stores the flag on the device, and lossAlertEnabled reads it back from
        // there; without a selection the toggle is dropped.
        monitor_.setLossAlert(enabled, QString::fromStdString(device->id));
    }
}

QVariantList LocalNetworkInspectorPresenter::alertDelayChoices() {
    return alertDelayMenuEntries(core::localNetworkLossAlertDelayChoices());
}

int LocalNetworkInspectorPresenter::alertDelayIndex() const {
    const auto device = state_.selectedLocalNetworkDevice();
    // Without a selection the index of a default-constructed device's delay is used, so the menu
    // still has a valid entry, or -1 if that default is none of the choices.
    return alertDelayMenuIndex(core::localNetworkLossAlertDelayChoices(),
                               device ? device->lossAlertDelay : core::LocalNetworkDevice().lossAlertDelay);
}

void LocalNetworkInspectorPresenter::chooseAlertDelay(int index) {
    // An index outside the choices yields no seconds; both seconds and a selection are needed
    // before anything is stored.
    const auto seconds = alertDelayMenuSeconds(core::localNetworkLossAlertDelayChoices(), index);
    const auto device = state_.selectedLocalNetworkDevice();
    if (seconds && device) monitor_.setLossAlertDelay(*seconds, QString::fromStdString(device->id));
}

QString LocalNetworkInspectorPresenter::monitorText() const {
    const auto device = state_.selectedLocalNetworkDevice();
    // The wording comes from the browser, which judges this device's alarm state.
    return device ? monitor_.monitoringStatus(*device) : QString();
}

QString LocalNetworkInspectorPresenter::alarmCaption() {
    return QStringLiteral(
        "The alarm is armed only after this computer sees the device online. Valdrun sends one alert when it leaves and one "
        "update when it returns.");
}

QVariantList LocalNetworkInspectorPresenter::services() const {
    QVariantList services;
    const auto device = state_.selectedLocalNetworkDevice();
    // Without a selection the list stays empty.
    if (!device) return services;
    for (const auto& type : device->serviceTypes) {
        // One map per announced type, in the device's order; the readable name is derived by the
        // core from the type text.
        services.append(QVariantMap{
            {QStringLiteral("name"), QString::fromStdString(core::LocalNetworkDevice::readableServiceName(type))},
            {QStringLiteral("type"), QString::fromStdString(type)}});
    }
    return services;
}

void LocalNetworkInspectorPresenter::track() {
    if (const auto device = state_.selectedLocalNetworkDevice()) monitor_.track(QString::fromStdString(device->id));
}

void LocalNetworkInspectorPresenter::stopTracking() {
    // Does nothing without a selection, like track above.
    if (const auto device = state_.selectedLocalNetworkDevice()) {
        monitor_.stopTracking(QString::fromStdString(device->id));
    }
}

void LocalNetworkInspectorPresenter::forget() {
    const auto device = state_.selectedLocalNetworkDevice();
    if (!device) return;
    // The selection is cleared first: forgetting a tracked device changes the
    // tracked list, and the window then selects the first tracked device left.
    state_.setSelectedLocalNetworkID(std::nullopt);
    // device is a local copy, so its id is still at hand after the selection was cleared.
    monitor_.forget(QString::fromStdString(device->id));
}

}  // namespace valdrun
