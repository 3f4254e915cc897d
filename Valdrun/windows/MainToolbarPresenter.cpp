/*
 * Builds the toolbar's visibility, texts and actions from the window's ContentViewState and from
 * the model and monitors reached through it. The constructor connects every signal that any
 * property depends on to the single changed signal, so QML rereads all properties together.
 * Actions follow the section picked in the state. Scanning goes to that section's monitor and
 * fitting goes to the state's map. Reconnecting goes to the model, or to the settings window
 * through openSettingsRequested when there is no port.
 */
#include "Valdrun/windows/MainToolbarPresenter.h"

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/maps/MeshMapWindowState.h"

#include <algorithm>

namespace valdrun {

MainToolbarPresenter::MainToolbarPresenter(ContentViewState& state, QObject* parent) : QObject(parent), state_(state) {
    // A new property that reads another source needs that source's change signal connected here,
    // or its binding goes stale.
    connect(&state_, &ContentViewState::networkChanged, this, &MainToolbarPresenter::changed);
    connect(&state_, &ContentViewState::meshtasticSectionChanged, this, &MainToolbarPresenter::changed);
    connect(&state_.bluetoothTrackers(), &BluetoothTrackerManager::isScanningChanged, this, &MainToolbarPresenter::changed);
    connect(&state_.localNetwork(), &LocalNetworkBrowser::isScanningChanged, this, &MainToolbarPresenter::changed);
    ValdrunModel& model = state_.model();
    connect(&model, &ValdrunModel::nodesChanged, this, &MainToolbarPresenter::changed);
    connect(&model, &ValdrunModel::connectedPortChanged, this, &MainToolbarPresenter::changed);
    connect(&model, &ValdrunModel::connectionStateChanged, this, &MainToolbarPresenter::changed);
}

bool MainToolbarPresenter::showsScanButton() const { return state_.isBluetooth() || state_.isLocalNetwork(); }

QString MainToolbarPresenter::scanButtonText() const {
    // Outside the two scanning sections the text falls back to "Scan"; the button is hidden there
    // anyway.
    const bool scanning = state_.isBluetooth()        ? state_.bluetoothTrackers().isScanning()
                          : state_.isLocalNetwork() ? state_.localNetwork().isScanning()
                                                    : false;
    return scanning ? QStringLiteral("Stop") : QStringLiteral("Scan");
}

void MainToolbarPresenter::toggleScanning() {
    if (state_.isBluetooth()) {
        BluetoothTrackerManager& trackers = state_.bluetoothTrackers();
        // One press does one of three things: it starts scanning when idle, stops only the finder
        // while it runs, and otherwise stops scanning. Stopping a scan during finding therefore
        // takes two presses.
        if (!trackers.isScanning()) {
            trackers.startScanning();
        } else if (trackers.isFinding()) {
            trackers.stopFinding();
        } else {
            trackers.stopScanning();
        }
    } else if (state_.isLocalNetwork()) {
        LocalNetworkBrowser& browser = state_.localNetwork();
        if (browser.isScanning()) {
            browser.stop();
        } else {
            browser.start();
        }
    }
}

bool MainToolbarPresenter::showsMeshtasticItems() const { return state_.isMeshtastic(); }

bool MainToolbarPresenter::showsFitButton() const {
    return state_.isMeshtastic() && state_.meshtasticSection() == MeshtasticSection::map;
}

bool MainToolbarPresenter::canFit() const {
    const auto& nodes = state_.model().nodes();
    // True as soon as one node has a position; an empty node list gives false.
    return std::any_of(nodes.begin(), nodes.end(), [](const auto& node) { return node.position().has_value(); });
}

void MainToolbarPresenter::fitMeshtasticDevices() {
    // Checked again here, so a call from QML while the button is disabled does nothing.
    if (canFit()) state_.map().fitMeshtasticDevices();
}

QString MainToolbarPresenter::reconnectAccessibleName() const {
    return state_.model().connectedPort() ? QStringLiteral("Reconnect Meshtastic USB base")
                                          : QStringLiteral("Choose Meshtastic USB radio");
}

QString MainToolbarPresenter::reconnectToolTip() const {
    const ValdrunModel& model = state_.model();
    // Example: connected with the state "Connected", the tooltip reads "Connected. Reconnect the
    // USB base."
    return model.connectedPort() ? model.connectionState() + QStringLiteral(". Reconnect the USB base.")
                                 : QStringLiteral("Choose a Meshtastic USB radio in Settings");
}

QString MainToolbarPresenter::reconnectAccessibleValue() const { return state_.model().connectionState(); }

void MainToolbarPresenter::reconnect() {
    ValdrunModel& model = state_.model();
    // Reconnects to the port currently held by the model.
    if (const auto port = model.connectedPort()) {
        model.connect(*port);
        return;
    }
    // The tab is chosen before the signal is emitted, so the settings window opens on the base tab
    // whether it is made now or only raised.
    model.setSelectedSettingsTab(ValdrunModel::SettingsTab::base);
    emit openSettingsRequested();
}

}  // namespace valdrun
