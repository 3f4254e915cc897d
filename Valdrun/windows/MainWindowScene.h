/*
 * Declares the scene that QML reaches as `scene`: CONSTANT pointers to its state, toolbar, alerts
 * and pane presenters, which live as long as the scene does. The application, model and clock are
 * held by reference and are not owned. Presenters are raw pointers owned as QObject children, and
 * the window is held by a unique_ptr. Forward declarations keep this header small, and
 * Q_MOC_INCLUDE gives moc the full types behind the pointer properties.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

// Only declared here; the destructor is defined in the .cpp because destroying window_ needs the
// full QQuickWindow type.
class QQuickWindow;
class QSettings;

namespace valdrun {

// Only pointers and references to these types appear in this header, so their full definitions are
// left to the .cpp and moc.
class AppScenes;
class BluetoothContentPresenter;
class BluetoothFinderPresenter;
class BluetoothInspectorPresenter;
class BluetoothSidebarPresenter;
class ContentViewState;
class DisplayClock;
class ErrorAlertsPresenter;
class LocalNetworkContentPresenter;
class LocalNetworkInspectorPresenter;
class LocalNetworkSidebarPresenter;
class MainToolbarPresenter;
class MeshMapPresenter;
class MeshtasticSidebarPresenter;
class MessagesPresenter;
class GuardPanelPresenter;
class NodeInspectorPresenter;
class ValdrunModel;

// One main window and what it shows: its state, the presenters of its frame
// and panes, and the window itself (MainWindow.qml, which reads them as
// `scene.…`). Every main window shows the one model and its two monitors.
//
// A pane adds its presenter here: a member made in the constructor with the
// model, `state()` and `clock()`, and a CONSTANT property for its QML view.
class MainWindowScene final : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("Valdrun/windows/AppScenes.h")
    Q_MOC_INCLUDE("Valdrun/ui/DisplayClock.h")
    Q_MOC_INCLUDE("Valdrun/panes/ContentViewState.h")
    Q_MOC_INCLUDE("Valdrun/windows/MainToolbarPresenter.h")
    Q_MOC_INCLUDE("Valdrun/windows/ErrorAlertsPresenter.h")
    Q_MOC_INCLUDE("Valdrun/panes/maps/MeshMapPresenter.h")
    Q_MOC_INCLUDE("Valdrun/panes/meshtastic/MeshtasticSidebarPresenter.h")
    Q_MOC_INCLUDE("Valdrun/panes/meshtastic/NodeInspectorPresenter.h")
    Q_MOC_INCLUDE("Valdrun/panes/meshtastic/GuardPanelPresenter.h")
    Q_MOC_INCLUDE("Valdrun/panes/meshtastic/MessagesPresenter.h")
    QML_ELEMENT
    QML_UNCREATABLE("Main windows are opened by the application.")
    Q_PROPERTY(valdrun::AppScenes* app READ app CONSTANT)
    Q_PROPERTY(valdrun::DisplayClock* clock READ clockObject CONSTANT)
    Q_PROPERTY(valdrun::ContentViewState* state READ stateObject CONSTANT)
    Q_PROPERTY(valdrun::MainToolbarPresenter* toolbar READ toolbar CONSTANT)
    Q_PROPERTY(valdrun::ErrorAlertsPresenter* alerts READ alerts CONSTANT)
    Q_PROPERTY(valdrun::BluetoothSidebarPresenter* bluetoothSidebar READ bluetoothSidebar CONSTANT)
    Q_PROPERTY(valdrun::BluetoothContentPresenter* bluetoothContent READ bluetoothContent CONSTANT)
    Q_PROPERTY(valdrun::BluetoothFinderPresenter* bluetoothFinder READ bluetoothFinder CONSTANT)
    Q_PROPERTY(valdrun::BluetoothInspectorPresenter* bluetoothInspector READ bluetoothInspector CONSTANT)
    Q_PROPERTY(valdrun::LocalNetworkSidebarPresenter* localNetworkSidebar READ localNetworkSidebar CONSTANT)
    Q_PROPERTY(valdrun::LocalNetworkContentPresenter* localNetworkContent READ localNetworkContent CONSTANT)
    Q_PROPERTY(valdrun::LocalNetworkInspectorPresenter* localNetworkInspector READ localNetworkInspector CONSTANT)
    Q_PROPERTY(valdrun::MeshMapPresenter* meshMap READ meshMap CONSTANT)
    Q_PROPERTY(valdrun::MeshtasticSidebarPresenter* meshtasticSidebar READ meshtasticSidebar CONSTANT)
    Q_PROPERTY(valdrun::NodeInspectorPresenter* nodeInspector READ nodeInspector CONSTANT)
    Q_PROPERTY(valdrun::GuardPanelPresenter* guardPanel READ guardPanel CONSTANT)
    Q_PROPERTY(valdrun::MessagesPresenter* messages READ messages CONSTANT)

public:
    // clock is the DisplayClock shared by every main window; defaults goes on to this window's
    // ContentViewState.
    MainWindowScene(AppScenes& app, ValdrunModel& model, QSettings& defaults, DisplayClock& clock,
                    QObject* parent = nullptr);
    // Declared out of line, so the unique_ptr to an incomplete QQuickWindow is destroyed where the
    // type is complete.
    ~MainWindowScene() override;

    // Returns a pointer for the `app` property, although the scene holds a reference.
    AppScenes* app() const { return &app_; }
    ValdrunModel& model() const { return model_; }
    DisplayClock& clock() const { return clock_; }
    // model, clock and state return references for C++ callers; QML reaches clock and state
    // through the private pointer getters below.
    ContentViewState& state() const { return *state_; }
    MainToolbarPresenter* toolbar() const { return toolbar_; }
    ErrorAlertsPresenter* alerts() const { return alerts_; }
    BluetoothSidebarPresenter* bluetoothSidebar() const { return bluetoothSidebar_; }
    BluetoothContentPresenter* bluetoothContent() const { return bluetoothContent_; }
    BluetoothFinderPresenter* bluetoothFinder() const { return bluetoothFinder_; }
    BluetoothInspectorPresenter* bluetoothInspector() const { return bluetoothInspector_; }
    LocalNetworkSidebarPresenter* localNetworkSidebar() const { return localNetworkSidebar_; }
    LocalNetworkContentPresenter* localNetworkContent() const { return localNetworkContent_; }
    LocalNetworkInspectorPresenter* localNetworkInspector() const { return localNetworkInspector_; }
    MeshMapPresenter* meshMap() const { return meshMap_; }
    MeshtasticSidebarPresenter* meshtasticSidebar() const { return meshtasticSidebar_; }
    NodeInspectorPresenter* nodeInspector() const { return nodeInspector_; }
    GuardPanelPresenter* guardPanel() const { return guardPanel_; }
    MessagesPresenter* messages() const { return messages_; }

    // The window, once the application has opened it.
    QQuickWindow* window() const { return window_.get(); }
    // Called by AppScenes after the QML window has been created with this scene as its `scene`.
    // window() is therefore null while the presenters are being constructed.
    void setWindow(std::unique_ptr<QQuickWindow> window);

private:
    // Exist only as READ functions for the `clock` and `state` properties, which need pointers
    // rather than references.
    DisplayClock* clockObject() const { return &clock_; }
    ContentViewState* stateObject() const { return state_; }

    // Not owned, so all three must outlive the scene.
    AppScenes& app_;
    ValdrunModel& model_;
    DisplayClock& clock_;
    // Children of this object; the window goes first, before what it shows.
    ContentViewState* state_;
    MainToolbarPresenter* toolbar_;
    ErrorAlertsPresenter* alerts_;
    BluetoothSidebarPresenter* bluetoothSidebar_;
    BluetoothContentPresenter* bluetoothContent_;
    BluetoothFinderPresenter* bluetoothFinder_;
    BluetoothInspectorPresenter* bluetoothInspector_;
    LocalNetworkSidebarPresenter* localNetworkSidebar_;
    LocalNetworkContentPresenter* localNetworkContent_;
    LocalNetworkInspectorPresenter* localNetworkInspector_;
    MeshMapPresenter* meshMap_;
    MeshtasticSidebarPresenter* meshtasticSidebar_;
    NodeInspectorPresenter* nodeInspector_;
    GuardPanelPresenter* guardPanel_;
    MessagesPresenter* messages_;
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace valdrun
