// Renders the maps, offscreen, into PNG files in the build tree's
// "screenshots" folder: the main window's mesh map over the model connected
// to a radio on a pseudo-terminal through the real bridge (a guarded bicycle
// with its marked area, a hiker's path of the last hours, a node known by its
// short name only), and the Bluetooth last-seen map of a tracked device, in
// light and dark. The tiles are a made-up town in a local folder.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QDateTime>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "Tarnwick/tests/RadioMessages.h"
#include "Tarnwick/tests/ScriptedRadio.h"
#include "Valdrun/map/TileLoader.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/maps/tests/FixtureTiles.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/ui/DisplayClock.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/ContentViewState.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/tests/AppRig.h"
#include "Valdrun/windows/tests/Screenshot.h"

#include <chrono>
#include <memory>

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;

namespace {

constexpr std::uint32_t baseNode = 0x1234ABCD;
constexpr std::uint32_t bicycleNode = 0xABCD0001;
constexpr std::uint32_t hikerNode = 0xABCD0002;
constexpr std::uint32_t relayNode = 0xABCD0003;

ScriptedRadio::Configuration meshOfFour() {
    ScriptedRadio::Configuration configuration;
    configuration.localNode = baseNode;
    configuration.nodes = {radiomessages::node(baseNode, "Base", "BS"),
                           radiomessages::node(bicycleNode, "Bicycle", "BK", meshtastic::TRACKER_T1000_E),
                           radiomessages::node(hikerNode, "Hiker <b>Anna</b>", "HA"),
                           radiomessages::node(relayNode, "", "RLY")};
    return configuration;
}

std::uint32_t secondsAgo(std::int64_t seconds) {
    return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch() - seconds);
}

// Degrees as the radio sends them: times 10^7.
std::int32_t e7(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * 1e7)); }

}  // namespace

class MapScreenshotTests : public QObject {
    Q_OBJECT

    SystemClock clock_;
    std::unique_ptr<ScriptedRadio> radio_;
    std::unique_ptr<AppRig> rig_;
    std::unique_ptr<AppScenes> scenes_;
    MainWindowScene* main_ = nullptr;

    ValdrunModel& model() const { return rig_->model(); }

    void report(std::uint32_t node, double latitude, double longitude, std::int64_t secondsBefore) {
        const auto known = model().history().size();
        radio_->sendPosition(node, e7(latitude), e7(longitude), secondsAgo(secondsBefore));
        QVERIFY(QTest::qWaitFor([&] { return model().history().size() == known + 1; }, 10000));
    }

private slots:
    void initTestCase() {
        qputenv("CORVANE_TARNWICK_PATH", TARNWICK_EXECUTABLE);
        radio_ = std::make_unique<ScriptedRadio>(meshOfFour());
        rig_ = std::make_unique<AppRig>(clock_);
        FixtureTown().write(rig_->tileFolder());
        rig_->defaults().setValue(QStringLiteral("tiles.maximumZoom"), 16);
        rig_->defaults().setValue(QStringLiteral("tiles.attribution"), QStringLiteral("Test tiles"));
        rig_->addPort(QStringLiteral("ttyUSB0"), QString::fromStdString(radio_->path()));
        rig_->defaults().setValue(QStringLiteral("serialPort"), rig_->portFolder() + QStringLiteral("/ttyUSB0"));
        rig_->start();
        QVERIFY(QTest::qWaitFor([&] { return model().loraConfig().has_value(); }, 20000));
        scenes_ = std::make_unique<AppScenes>(model(), rig_->defaults(), clock_);
        main_ = scenes_->openMainWindow();
        QVERIFY(main_->window());
    }

    void cleanupTestCase() {
        scenes_.reset();
        rig_.reset();
        radio_.reset();
    }

    // The bicycle is guarded with its position marked (it has since moved a
    // little, within its area), the hiker's path of the last hours is shown,
    // and the fit button framed every node.
    void meshMap() {
        ContentViewState& state = main_->state();
        QVERIFY(state.isMeshtastic() && !state.showsMessages());
        report(bicycleNode, 52.5190, 13.3925, 20 * 60);
        report(relayNode, 52.5262, 13.4060, 2 * 3600);
        const double hikerPath[][2] = {{52.5128, 13.3880}, {52.5139, 13.3902}, {52.5135, 13.3931},
                                       {52.5150, 13.3954}, {52.5163, 13.3985}, {52.5141, 13.4013}};
        std::int64_t before = 5 * 3600;
        for (const auto& [latitude, longitude] : hikerPath) {
            report(hikerNode, latitude, longitude, before);
            before -= 50 * 60;
        }
        model().setGuardProfile(core::GuardProfile::bicycle);
        model().setGuarded(bicycleNode);
        model().markGuardedPosition();
        model().setParkingRadius(150);
        // Nudged within its marked area, so that the marked position shows beside it.
        report(bicycleNode, 52.5184, 13.3935, 5 * 60);
        model().setSelectedNodeID(hikerNode);
        state.setMovementNodeID(hikerNode);
        state.fitMeshtasticDevices();
        screenshot(*main_->window(), QStringLiteral("map-meshtastic"));
    }

    // A tracked device's last-seen place, as the Bluetooth content shows it.
    void bluetoothLastSeenMap() {
        QQmlComponent component(&scenes_->engine());
        component.setData(R"(
            import QtQuick
            import Valdrun.Ui
            Window {
                id: root
                required property QtObject tiles
                required property string lastSeenText
                width: 760
                height: 640
                color: Theme.windowBackground
                BluetoothLastSeenMap {
                    anchors.fill: parent
                    tiles: root.tiles
                    deviceID: "B1CE0000-0000-4000-8000-000000000002"
                    name: "Bike lock"
                    latitude: 52.5163
                    longitude: 13.3958
                    lastSeenText: root.lastSeenText
                    lastSignalText: "-71 dBm"
                }
            })",
                          QUrl(QStringLiteral("qrc:/LastSeenMapScreenshot.qml")));
        const auto lastSeen = jsonwire::Instant(std::chrono::seconds(1'765'700'000));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{QStringLiteral("tiles"), QVariant::fromValue(static_cast<QObject*>(scenes_->tiles()))},
             {QStringLiteral("lastSeenText"), scenes_->clock().absoluteText(lastSeen)}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(window);
        window->show();
        screenshot(*window, QStringLiteral("map-bluetooth-last-seen"));

        const QPalette original = QGuiApplication::palette();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        QGuiApplication::setPalette(dark);
        screenshot(*window, QStringLiteral("map-bluetooth-last-seen-dark"));
        QGuiApplication::setPalette(original);
    }
};

QTEST_MAIN(MapScreenshotTests)
#include "MapScreenshotTests.moc"
