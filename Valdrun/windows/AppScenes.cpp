#include "Valdrun/windows/AppScenes.h"

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/map/TileLoader.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/ui/DisplayClock.h"
#include "Valdrun/ui/WindowEngine.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/SettingsScene.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>
#include <stdexcept>

namespace valdrun {

namespace {

const QUrl mainWindowUrl(QStringLiteral("qrc:/qt/qml/Valdrun/Ui/windows/MainWindow.qml"));
const QUrl settingsWindowUrl(QStringLiteral("qrc:/qt/qml/Valdrun/Ui/windows/SettingsWindow.qml"));

}  // namespace

AppScenes::AppScenes(ValdrunModel& model, QSettings& defaults, Clock& clock, QObject* parent)
    : QObject(parent), model_(model), defaults_(defaults), clock_(clock) {
    engine_ = std::make_unique<QQmlEngine>();
    prepareWindowEngine(*engine_);

    // The clock watches before any presenter exists, so presenters reacting
    // to a change already see the time move on.
    displayClock_ = new DisplayClock(clock_, this);
    displayClock_->watch(&model_);
    displayClock_->watch(&model_.bluetoothTrackers());
    displayClock_->watch(&model_.localNetwork());

    // One tile queue for all the maps of the process, within the tile
    // server's limit of connections.
    tiles_ = new map::TileLoader(map::TileSource::fromSettings(defaults_), this);
}

AppScenes::~AppScenes() {
    // Every scene, closed ones waiting for deletion included, goes before the
    // engine that made its window (a scene deletes its window first).
    qDeleteAll(findChildren<MainWindowScene*>(Qt::FindDirectChildrenOnly));
    delete settings_;
}

std::unique_ptr<QQuickWindow> AppScenes::create(QQmlComponent& component, QObject* scene) {
    // A component that did not load cannot make anything (and Qt 6.4 crashes trying).
    if (!component.isReady()) throw std::runtime_error("A window failed to load: " + component.errorString().toStdString());
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("scene"), QVariant::fromValue(scene)}}));
    if (!object) throw std::runtime_error("A window could not be made: " + component.errorString().toStdString());
    QQmlEngine::setObjectOwnership(object.get(), QQmlEngine::CppOwnership);
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(object.get()));
    if (!window) throw std::runtime_error("A window's view is not a window.");
    object.release();
    useTheApplicationsPalette(*window);
    return window;
}

MainWindowScene* AppScenes::openMainWindow() {
    if (!mainWindowComponent_) mainWindowComponent_ = std::make_unique<QQmlComponent>(engine_.get(), mainWindowUrl);
    // A child of this object, so QML, which it is handed to, never owns it.
    auto* scene = new MainWindowScene(*this, model_, defaults_, *displayClock_, this);
    std::unique_ptr<QQuickWindow> window = create(*mainWindowComponent_, scene);
    connect(window.get(), &QQuickWindow::visibleChanged, this, [this, scene](bool visible) {
        if (!visible) mainWindowClosed(scene);
    });
    QQuickWindow* shown = window.get();
    scene->setWindow(std::move(window));
    mainWindows_.push_back(scene);
    shown->show();
    scene->state().windowShown();
    return scene;
}

void AppScenes::showMainWindow() {
    // A window opened anew comes to the front too: the request comes from
    // another program (a second start), and a desktop gives a window that
    // shows up unasked no focus.
    if (mainWindows_.empty()) openMainWindow();
    QQuickWindow* window = mainWindows_.back()->window();
    if (window->windowStates() & Qt::WindowMinimized) {
        window->showNormal();
    } else {
        window->show();
    }
    window->raise();
    window->requestActivate();
}

void AppScenes::mainWindowClosed(MainWindowScene* scene) {
    const auto found = std::find(mainWindows_.begin(), mainWindows_.end(), scene);
    if (found == mainWindows_.end()) return;
    mainWindows_.erase(found);
    // Not inside the window's own signal.
    scene->deleteLater();
    if (mainWindows_.empty()) emit quitRequested();
}

void AppScenes::openSettings() {
    if (!settings_) {
        settingsWindowComponent_ = std::make_unique<QQmlComponent>(engine_.get(), settingsWindowUrl);
        settings_ = new SettingsScene(*this, model_, defaults_, clock_, this);
        settings_->setWindow(create(*settingsWindowComponent_, settings_));
    }
    QQuickWindow* window = settings_->window();
    window->show();
    window->raise();
    window->requestActivate();
}

}  // namespace valdrun
