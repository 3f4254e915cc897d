/*
 * Builds one main window's state and presenters, all as children of the scene, and connects the
 * toolbar's settings request to the application. Each presenter gets the shared model or one of
 * its monitors, this window's own ContentViewState and the display clock shared by every window.
 * Windows therefore show the same data but keep their own section, selection and map. The QML
 * window is handed over later by the application and then owned by the scene.
 */
#include "Valdrun/windows/MainWindowScene.h"

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/bluetooth/BluetoothContentPresenter.h"
#include "Valdrun/panes/bluetooth/BluetoothFinderPresenter.h"
#include "Valdrun/panes/bluetooth/BluetoothInspectorPresenter.h"
#include "Valdrun/panes/bluetooth/BluetoothSidebarPresenter.h"
#include "Valdrun/panes/localnetwork/LocalNetworkContentPresenter.h"
#include "Valdrun/panes/localnetwork/LocalNetworkInspectorPresenter.h"
#include "Valdrun/panes/localnetwork/LocalNetworkSidebarPresenter.h"
#include "Valdrun/panes/maps/MeshMapPresenter.h"
#include "Valdrun/panes/meshtastic/GuardPanelPresenter.h"
#include "Valdrun/panes/meshtastic/MeshtasticSidebarPresenter.h"
#include "Valdrun/panes/meshtastic/MessagesPresenter.h"
#include "Valdrun/panes/meshtastic/NodeInspectorPresenter.h"
#include "Valdrun/ui/DisplayClock.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/ErrorAlertsPresenter.h"
#include "Valdrun/windows/MainToolbarPresenter.h"

#include <QQuickWindow>

namespace valdrun {

// Members are initialised in declaration order, not in the order of this list. state_ is declared
// before every presenter, and each presenter dereferences it, so it must stay declared first. The
// parameter clock and the member clock_ are the same object.
MainWindowScene::MainWindowScene(AppScenes& app, ValdrunModel& model, QSettings& defaults, DisplayClock& clock,
                                 QObject* parent)
    : QObject(parent),
      app_(app),
      model_(model),
      clock_(clock),
      state_(new ContentViewState(model, model.bluetoothTrackers(), model.localNetwork(), defaults, this)),
      toolbar_(new MainToolbarPresenter(*state_, this)),
      alerts_(new ErrorAlertsPresenter(model, model.bluetoothTrackers(), model.localNetwork(), this)),
      bluetoothSidebar_(new BluetoothSidebarPresenter(model.bluetoothTrackers(), *state_, clock, this)),
      bluetoothContent_(new BluetoothContentPresenter(model.bluetoothTrackers(), *state_, clock, this)),
      bluetoothFinder_(new BluetoothFinderPresenter(model.bluetoothTrackers(), *state_, clock, this)),
      bluetoothInspector_(new BluetoothInspectorPresenter(model.bluetoothTrackers(), *state_, clock, this)),
      localNetworkSidebar_(new LocalNetworkSidebarPresenter(model.localNetwork(), *state_, clock, this)),
      localNetworkContent_(new LocalNetworkContentPresenter(model.localNetwork(), *state_, clock, this)),
      localNetworkInspector_(new LocalNetworkInspectorPresenter(model.localNetwork(), *state_, clock, this)),
      meshMap_(new MeshMapPresenter(model, state_->map(), clock_, this)),
      meshtasticSidebar_(new MeshtasticSidebarPresenter(*state_, clock_, this)),
      nodeInspector_(new NodeInspectorPresenter(*state_, clock_, this)),
      guardPanel_(new GuardPanelPresenter(*state_, clock_, this)),
      messages_(new MessagesPresenter(*state_, clock_, this)) {
    // Goes through app_, so every main window's toolbar opens the application's single settings
    // window.
    connect(toolbar_, &MainToolbarPresenter::openSettingsRequested, &app_, &AppScenes::openSettings);
}

// Defined here, where QQuickWindow is complete. Member window_ is destroyed before the QObject
// base destructor deletes the children, so the window goes before the state and presenters it
// shows.
MainWindowScene::~MainWindowScene() = default;

// Takes ownership; passing a second window deletes the first.
void MainWindowScene::setWindow(std::unique_ptr<QQuickWindow> window) { window_ = std::move(window); }

}  // namespace valdrun
