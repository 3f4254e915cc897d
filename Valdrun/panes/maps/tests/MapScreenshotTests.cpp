// Renders the maps into PNG files in the build tree's "screenshots" folder:
// the main window's mesh map over the model that a stand-in bridge feeds (a
// guarded bicycle with its marked area, a hiker's path of the last hours, a
// node known by its short name only), and the Bluetooth last-seen map of a
// tracked device, in light and dark; each flat and tilted by 30° and 60°, at
// the default size and the smallest. The tiles are a made-up town in a local
// folder.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include "Valdrun/map/MapSurface.h"
#include "Valdrun/map/TileLoader.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/maps/tests/FixtureTiles.h"
#include "Valdrun/panes/maps/tests/MapRig.h"
#include "Valdrun/ui/DisplayClock.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/tests/QmlWarnings.h"
#include "Valdrun/windows/tests/Screenshot.h"

#include <chrono>
#include <memory>

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t bicycleNode = 0xABCD0001;
constexpr std::uint32_t hikerNode = 0xABCD0002;
constexpr std::uint32_t relayNode = 0xABCD0003;

}  // namespace

class MapScreenshotTests : public QObject {
    Q_OBJECT

    QTemporaryDir tiles_;
    std::unique_ptr<MapRig> maps_;
    MainWindowScene* main_ = nullptr;

    ValdrunModel& model() const { return maps_->model(); }

    // Pictures of `window` with its map flat and tilted by 30° and 60°: at
    // the window's size as it is, and at `smallest`; `name` with the tilt
    // and "-small" added. The map is left flat at the size it had.
    static void tiltedPictures(QQuickWindow& window, map::MapSurface& map, const QString& name, QSize smallest) {
        const QSize size = window.size();
        for (const QSize& shown : {size, smallest}) {
            window.resize(shown);
            for (const int tilt : {0, 30, 60}) {
                map.setTilt(tilt);
                QString picture = name;
                if (tilt != 0) picture += QStringLiteral("-tilt%1").arg(tilt);
                if (shown != size) picture += QStringLiteral("-small");
                screenshot(window, picture);
            }
        }
        map.setTilt(0);
        window.resize(size);
    }

    void report(std::uint32_t node, double latitude, double longitude, std::chrono::seconds before) {
        const char* names[][2] = {{"Bicycle", "BK"}, {"Hiker <b>Anna</b>", "HA"}, {"", "RLY"}};
        const auto& [longName, shortName] = names[node - bicycleNode];
        maps_->report(node, longName, shortName, positionOf(node, latitude, longitude, maps_->now() - before));
    }

private slots:
    void initTestCase() {
        FixtureTown().write(tiles_.path());
        maps_ = std::make_unique<MapRig>([this](ModelRig& rig) {
            rig.settings.setValue(QStringLiteral("tiles.urlTemplate"),
                                  QUrl::fromLocalFile(tiles_.path()).toString() + QStringLiteral("/{z}/{x}/{y}.png"));
            rig.settings.setValue(QStringLiteral("tiles.maximumZoom"), 16);
            rig.settings.setValue(QStringLiteral("tiles.attribution"), QStringLiteral("Test tiles"));
        });
        main_ = maps_->app().openMainWindow();
        QVERIFY(main_->window());
    }

    // The windows go before the model.
    void cleanupTestCase() { maps_.reset(); }

    // The bicycle is guarded with its position marked (it has since moved a
    // little, within its area), the hiker's path of the last hours is shown,
    // and the fit button framed every node.
    void meshMap() {
        ContentViewState& state = main_->state();
        QVERIFY(state.isMeshtastic() && !state.showsMessages());
        report(bicycleNode, 52.5190, 13.3925, 20min);
        report(relayNode, 52.5262, 13.4060, 2h);
        const double hikerPath[][2] = {{52.5128, 13.3880}, {52.5139, 13.3902}, {52.5135, 13.3931},
                                       {52.5150, 13.3954}, {52.5163, 13.3985}, {52.5141, 13.4013}};
        auto before = std::chrono::seconds(5h);
        for (const auto& [latitude, longitude] : hikerPath) {
            report(hikerNode, latitude, longitude, before);
            before -= 50min;
        }
        model().setGuardProfile(core::GuardProfile::bicycle);
        model().setGuarded(bicycleNode);
        model().markGuardedPosition();
        model().setParkingRadius(150);
        // Nudged within its marked area, so that the marked position shows beside it.
        report(bicycleNode, 52.5184, 13.3935, 5min);
        model().setSelectedNodeID(hikerNode);
        state.map().setMovementNodeID(hikerNode);
        state.map().fitMeshtasticDevices();
        auto* map = main_->window()->findChild<map::MapSurface*>(QStringLiteral("meshMapView"));
        QVERIFY(map);
        tiltedPictures(*main_->window(), *map, QStringLiteral("map-meshtastic"), QSize(1080, 680));
    }

    // A tracked device's last-seen place, as the Bluetooth content shows it.
    void bluetoothLastSeenMap() {
        QQmlComponent component(&maps_->app().engine());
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
            {{QStringLiteral("tiles"), QVariant::fromValue(static_cast<QObject*>(maps_->app().tiles()))},
             {QStringLiteral("lastSeenText"), maps_->app().clock().absoluteText(lastSeen)}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(window);
        window->show();
        auto* map = window->findChild<map::MapSurface*>();
        QVERIFY(map);
        // The smallest the Bluetooth content gives its map.
        tiltedPictures(*window, *map, QStringLiteral("map-bluetooth-last-seen"), QSize(420, 360));

        const QPalette original = QGuiApplication::palette();
        QGuiApplication::setPalette(darkPalette());
        // (Drawn on a dark palette, the picture's name ends in "-dark".)
        screenshot(*window, QStringLiteral("map-bluetooth-last-seen"));
        QGuiApplication::setPalette(original);
    }

    // A tall, narrow map tilted by 60° over a place without tiles, north up
    // and turned: the lines of latitude and longitude, farther apart in
    // degrees the farther away, none crowding under the horizon.
    void graticuleOnATallTiltedMap() {
        QQmlComponent component(&maps_->app().engine());
        component.setData(R"(
            import QtQuick
            import Valdrun.Map
            Window {
                id: root
                required property QtObject tiles
                width: 500
                height: 1000
                MapView { anchors.fill: parent; tiles: root.tiles }
            })",
                          QUrl(QStringLiteral("qrc:/TallMapScreenshot.qml")));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{QStringLiteral("tiles"), QVariant::fromValue(static_cast<QObject*>(maps_->app().tiles()))}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* map = window->findChild<map::MapSurface*>();
        QVERIFY(map);
        // Zoom 14.2 across the view's 500 px.
        const double longitudeSpan = 500 / (map::WebMercator::tileSize * std::exp2(14.2)) * 360;
        map->setRegion(map::GeoRegion{{47.37, 8.54}, 0, longitudeSpan}, false);
        QCOMPARE(qRound(map->zoomLevel() * 10), 142);
        map->setTilt(60);
        screenshot(*window, QStringLiteral("map-graticule-tall-tilt60"));
        // Two fingers turning anticlockwise by 30°.
        const QPointF centre(250, 500);
        map->beginPinch(1, 0, centre);
        map->updatePinch(1, -30, centre);
        map->endPinch();
        QCOMPARE(map->bearing(), 30.0);
        screenshot(*window, QStringLiteral("map-graticule-tall-tilt60-turned"));
    }
};

VALDRUN_VIEW_TEST_MAIN(MapScreenshotTests)
#include "MapScreenshotTests.moc"
