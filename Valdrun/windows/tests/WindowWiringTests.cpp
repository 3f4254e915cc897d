// Quick Test checks of the windows' wiring: a click reaches the operation, a
// state shows the right item; and of the accessible-name sweep they use
// (tst_accessiblenames.qml). Each test file gets a harness (`harness`) that
// makes the model over test doubles and the windows' scenes over it.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtQuickTest>

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/bluetooth/TrackedDevicesFile.h"
#include "Valdrun/localnetwork/LocalNetworkBrowser.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/tests/doubles/ManualClock.h"
#include "Valdrun/tests/doubles/StoreFileBeyondItsBound.h"
#include "Valdrun/tests/doubles/UnreadableStoreFile.h"
#include "Valdrun/ui/WindowEngine.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/SettingsScene.h"
#include "Valdrun/windows/tests/AppRig.h"
#include "Valdrun/windows/tests/AccessibleNames.h"
#include "Valdrun/windows/tests/QmlWarnings.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

// The application over test doubles, made afresh for each test function.
class WiringHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool bluetoothScanning READ bluetoothScanning)
    Q_PROPERTY(bool browsing READ browsing)
    Q_PROPERTY(int settingsTab READ settingsTab)
    Q_PROPERTY(bool settingsOpened READ settingsOpened)
    Q_PROPERTY(double parkingRadius READ parkingRadius)
    Q_PROPERTY(QString modelError READ modelError)
    Q_PROPERTY(QString bluetoothError READ bluetoothError)
    Q_PROPERTY(QString localNetworkError READ localNetworkError)
    Q_PROPERTY(QString iMessageStatus READ iMessageStatus)
    Q_PROPERTY(bool bluetoothFinding READ bluetoothFinding)
    Q_PROPERTY(QString localNetworkSelection READ localNetworkSelection)
    Q_PROPERTY(QString startNotice READ startNotice)

public:
    using QObject::QObject;

    // A new model, with one main window's scene over it.
    Q_INVOKABLE valdrun::MainWindowScene* mainScene() {
        reset();
        world_ = std::make_unique<World>();
        scene_ = std::make_unique<MainWindowScene>(*world_->app, world_->rig.model(), world_->rig.defaults(),
                                                   world_->app->clock());
        scene_->state().windowShown();
        QQmlEngine::setObjectOwnership(scene_.get(), QQmlEngine::CppOwnership);
        return scene_.get();
    }

    // The same, where the start found positions.json beyond its bound and
    // kept it aside: what it told is `startNotice`.
    Q_INVOKABLE valdrun::MainWindowScene* mainSceneAfterAStartNotice() {
        reset();
        std::optional<StoreFileBeyondItsBound> beyond;
        world_ = std::make_unique<World>([&](AppRig& rig) {
            beyond.emplace(std::filesystem::path(rig.meshDataFolder()) / "positions.json", core::BoundBreach::recordValues,
                           core::StoreBounds::positions, "{}");
            QTest::ignoreMessage(QtWarningMsg, beyond->toldPattern());
        });
        startNotice_ = beyond->told();
        scene_ = std::make_unique<MainWindowScene>(*world_->app, world_->rig.model(), world_->rig.defaults(),
                                                   world_->app->clock());
        scene_->state().windowShown();
        QQmlEngine::setObjectOwnership(scene_.get(), QQmlEngine::CppOwnership);
        return scene_.get();
    }

    // A new model, with the settings window's scene over it.
    Q_INVOKABLE valdrun::SettingsScene* settingsScene() {
        reset();
        world_ = std::make_unique<World>();
        return makeSettingsScene();
    }

    // The same, where the start could not read a monitor's file ("bluetooth":
    // the tracked devices', "localNetwork": the local-network devices'): a
    // folder lies in its place. What it told is `startNotice`.
    Q_INVOKABLE valdrun::MainWindowScene* mainSceneAfterAMonitorsStartNotice(const QString& monitor) {
        reset();
        world_ = std::make_unique<World>(unreadableMonitorFile(monitor));
        scene_ = std::make_unique<MainWindowScene>(*world_->app, world_->rig.model(), world_->rig.defaults(),
                                                   world_->app->clock());
        scene_->state().windowShown();
        QQmlEngine::setObjectOwnership(scene_.get(), QQmlEngine::CppOwnership);
        return scene_.get();
    }
    Q_INVOKABLE valdrun::SettingsScene* settingsSceneAfterAMonitorsStartNotice(const QString& monitor) {
        reset();
        world_ = std::make_unique<World>(unreadableMonitorFile(monitor));
        return makeSettingsScene();
    }

    // What a screen reader is told of an item, and the controls under
    // `root` whose names are missing or read "&&" (through Qt's
    // accessibility interfaces).
    Q_INVOKABLE QString accessibleName(QObject* item) const { return testing::accessibleName(item); }
    Q_INVOKABLE QStringList badlyNamedControls(QObject* root) const { return testing::badlyNamedControls(root); }

    Q_INVOKABLE void setModelError(const QString& text) { model().setErrorMessage(text); }
    // As the model clears its own alert (a connection attempt does).
    Q_INVOKABLE void clearModelError() { model().setErrorMessage(std::nullopt); }
    Q_INVOKABLE void setBluetoothError(const QString& text) { model().bluetoothTrackers().setErrorMessage(text); }
    Q_INVOKABLE void setLocalNetworkError(const QString& text) { model().localNetwork().setErrorMessage(text); }

    // The devices the monitors learn of.
    Q_INVOKABLE void hearBluetooth(const QString& uuid, const QString& name, int rssi) {
        world_->rig.hearBluetooth(uuid.toStdString(), name, rssi);
    }
    // The model's time moves on.
    Q_INVOKABLE void advance(int milliseconds) { world_->clock.advance(std::chrono::milliseconds(milliseconds)); }
    Q_INVOKABLE void announce(const QString& name, const QString& type) { world_->rig.announce(name, type); }
    // The names in the tracked-devices file, in its order.
    Q_INVOKABLE QStringList trackedNamesInFile() const {
        QStringList names;
        for (const auto& device : TrackedDevicesFile(world_->rig.trackedBluetoothDevicesFile()).load()) {
            names.append(QString::fromStdString(device.name));
        }
        return names;
    }

    bool bluetoothFinding() const { return model().bluetoothTrackers().isFinding(); }
    QString localNetworkSelection() const {
        return QString::fromStdString(scene_->state().selectedLocalNetworkID().value_or(std::string()));
    }
    bool bluetoothScanning() const { return model().bluetoothTrackers().isScanning(); }
    bool browsing() const { return model().localNetwork().isScanning(); }
    int settingsTab() const { return static_cast<int>(model().selectedSettingsTab()); }
    bool settingsOpened() const { return world_->app->settings() != nullptr; }
    double parkingRadius() const { return model().parkingRadius(); }
    QString modelError() const { return model().errorMessage().value_or(QString()); }
    QString bluetoothError() const { return model().bluetoothTrackers().errorMessage().value_or(QString()); }
    QString localNetworkError() const { return model().localNetwork().errorMessage(); }
    QString iMessageStatus() const { return model().bluetoothTrackers().iMessageStatus(); }
    const QString& startNotice() const { return startNotice_; }

private:
    struct World {
        ManualClock clock;
        AppRig rig{clock};
        std::unique_ptr<AppScenes> app;
        // `leftBehind` puts what an earlier run left before the model starts.
        explicit World(const std::function<void(AppRig&)>& leftBehind = {}) {
            if (leftBehind) leftBehind(rig);
            rig.start();
            app = std::make_unique<AppScenes>(rig.model(), rig.defaults(), clock);
        }
    };
    ValdrunModel& model() const { return world_->rig.model(); }
    valdrun::SettingsScene* makeSettingsScene() {
        settings_ = std::make_unique<SettingsScene>(*world_->app, world_->rig.model(), world_->rig.defaults(),
                                                    world_->clock);
        QQmlEngine::setObjectOwnership(settings_.get(), QQmlEngine::CppOwnership);
        return settings_.get();
    }
    // What an earlier run left: a folder in the place of the monitor's file.
    std::function<void(AppRig&)> unreadableMonitorFile(const QString& monitor) {
        return [this, monitor](AppRig& rig) {
            const bool bluetooth = monitor == QStringLiteral("bluetooth");
            const UnreadableStoreFile unreadable(bluetooth ? rig.trackedBluetoothDevicesFile() : rig.localNetworkDevicesFile(),
                                                 UnreadableStoreFile::Kind::folder);
            startNotice_ = unreadable.toldAtStart(bluetooth ? UnreadableStoreFile::bluetoothArrivals()
                                                            : UnreadableStoreFile::localNetworkArrivals());
            QTest::ignoreMessage(QtWarningMsg, qPrintable(startNotice_));
        };
    }
    void reset() {
        scene_.reset();
        settings_.reset();
        world_.reset();
    }

    // Scenes go before the world they show.
    std::unique_ptr<World> world_;
    std::unique_ptr<MainWindowScene> scene_;
    std::unique_ptr<SettingsScene> settings_;
    QString startNotice_;
};

class WiringSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        prepareWindowEngine(*engine);
        failOnQmlWarnings(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), new WiringHarness(engine));
    }
};

VALDRUN_QUICK_TEST_MAIN(WindowWiringTests, WiringSetup)
#include "WindowWiringTests.moc"
