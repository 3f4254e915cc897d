/*
 * Supplies the Local Network content column with texts about the device held as selected in the
 * shared view state. Every getter asks the state for that device afresh and falls back to empty
 * text or false when there is none, so the properties stay valid while nothing is selected.
 * Nothing is cached: changed is emitted on each clock advance and each selection change, and the
 * view then re-reads every property. The single action, track, sends the selected device's id to
 * the browser.
 */
#include "Valdrun/panes/localnetwork/LocalNetworkContentPresenter.h"

#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/platform/ShownName.h"
#include "Valdrun/platform/Utf8Text.h"
#include "Valdrun/ui/DisplayClock.h"

#include "core/LocalNetworkPaneTexts.h"

namespace valdrun {

LocalNetworkContentPresenter::LocalNetworkContentPresenter(LocalNetworkBrowser& monitor, ContentViewState& state,
                                                           DisplayClock& clock, QObject* parent)
    : QObject(parent), monitor_(monitor), state_(state), clock_(clock) {
    // Forwarding the clock covers both new device data and the aging relative time inside note.
    connect(&clock_, &DisplayClock::advanced, this, &LocalNetworkContentPresenter::changed);
    connect(&state_, &ContentViewState::selectedLocalNetworkIDChanged, this, &LocalNetworkContentPresenter::changed);
}

bool LocalNetworkContentPresenter::showsDevice() const { return state_.selectedLocalNetworkDevice().has_value(); }

QString LocalNetworkContentPresenter::emptyTitle() const {
    // Both empty-state texts switch with scanning, which is why they notify on changed.
    return monitor_.isScanning() ? QStringLiteral("Listening on the Local Network")
                                 : QStringLiteral("Choose a Local Network device");
}

QString LocalNetworkContentPresenter::emptyDescription() const {
    return monitor_.isScanning()
               ? QStringLiteral("Select an available or previously seen device in the sidebar.")
               : QStringLiteral("Start a scan to discover devices that announce services through Bonjour.");
}

QString LocalNetworkContentPresenter::kindSymbol() const {
    const auto device = state_.selectedLocalNetworkDevice();
    // The core picks the symbol from the device's kind; empty without a selection.
    return device ? qText(core::localNetworkKindSymbol(device->kind())) : QString();
}

bool LocalNetworkContentPresenter::isOnline() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device && device->isOnline;
}

QString LocalNetworkContentPresenter::name() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device ? shownName(device->name) : QString();
}

QString LocalNetworkContentPresenter::availability() const {
    // Without a selection isOnline is false, so this reads as unavailable, though the empty state
    // is shown then.
    return isOnline() ? QStringLiteral("Available on this network") : QStringLiteral("Not currently available");
}

QString LocalNetworkContentPresenter::serviceSummary() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device ? QString::fromStdString(device->serviceSummary()) : QString();
}

bool LocalNetworkContentPresenter::isTracked() const {
    const auto device = state_.selectedLocalNetworkDevice();
    return device && device->isTracked;
}

QString LocalNetworkContentPresenter::note() const {
    const auto device = state_.selectedLocalNetworkDevice();
    if (!device) return {};
    // An online device needs no time, so an empty string is passed; an offline one gets the
    // clock's relative text for its last sighting, and the core words the note.
    return QString::fromStdString(core::localNetworkAvailabilityNote(
        device->isOnline, device->isOnline ? std::string() : clock_.relativeText(device->lastSeen).toStdString()));
}

void LocalNetworkContentPresenter::track() {
    // Does nothing without a selection; otherwise the browser is asked to track by the device's id
    // text.
    if (const auto device = state_.selectedLocalNetworkDevice()) monitor_.track(QString::fromStdString(device->id));
}

}  // namespace valdrun
