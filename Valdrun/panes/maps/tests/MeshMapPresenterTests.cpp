// The mesh map's presenter over the real model, which a stand-in bridge feeds
// with node events: where it sends the camera (the saved region, the window's
// first fit, the fit button and the movement control), the regions it saves,
// and what it draws as the model changes.

// Qt's headers first: moc (Qt 6.4) fails on <compare> when it comes before them.
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/panes/maps/MeshMapMarkers.h"
#include "Valdrun/panes/maps/MeshMapPresenter.h"
#include "Valdrun/panes/maps/tests/MapRig.h"
#include "Valdrun/panes/meshtastic/NodeInspectorPresenter.h"
#include "Valdrun/ui/DisplayClock.h"
#include "Valdrun/windows/ContentViewState.h"
#include "Valdrun/windows/MainWindowScene.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

using namespace valdrun;
using namespace valdrun::testing;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t baseNode = 0x1234ABCD;
constexpr std::uint32_t bikeNode = 0xABCD0001;
constexpr std::uint32_t hikerNode = 0xABCD0002;

// One camera move the presenter asked its view for.
struct Move {
    map::GeoRegion region;
    bool animated;
};

std::vector<Move> moves(const QSignalSpy& spy) {
    std::vector<Move> result;
    for (const auto& arguments : spy) {
        result.push_back({arguments.at(0).value<map::MapRegion>().geoRegion(), arguments.at(1).toBool()});
    }
    return result;
}

bool near(double a, double b) { return std::abs(a - b) < 1e-9; }

// Compares within rounding: the fit's arithmetic on degrees.
void compareRegion(const map::GeoRegion& actual, const map::GeoRegion& expected) {
    QVERIFY2(near(actual.center.latitude, expected.center.latitude) &&
                 near(actual.center.longitude, expected.center.longitude) &&
                 near(actual.latitudeDelta, expected.latitudeDelta) &&
                 near(actual.longitudeDelta, expected.longitudeDelta),
             qPrintable(QStringLiteral("(%1, %2) span %3 × %4")
                            .arg(actual.center.latitude, 0, 'f', 6)
                            .arg(actual.center.longitude, 0, 'f', 6)
                            .arg(actual.latitudeDelta, 0, 'f', 6)
                            .arg(actual.longitudeDelta, 0, 'f', 6)));
}

// A saved region as an earlier run left it: numbers as text in the INI file.
void storeSavedRegion(ModelRig& rig) {
    rig.storeSettings({{"map.hasSavedRegion", "true"},
                       {"map.centerLatitude", "48.1"},
                       {"map.centerLongitude", "11.5"},
                       {"map.latitudeDelta", "0.3"},
                       {"map.longitudeDelta", "0.4"}});
}
const map::GeoRegion savedRegion{{48.1, 11.5}, 0.3, 0.4};

}  // namespace

class MeshMapPresenterTests : public QObject {
    Q_OBJECT

private slots:
    // Positions known when the map comes on screen: the saved region first,
    // then at once the animated fit; neither again in this window.
    void restoresTheSavedRegionThenFitsTheKnownPositions() {
        MapRig maps(storeSavedRegion);
        maps.report(hikerNode, "Hiker", "HK", positionOf(hikerNode, 52.52, 13.40, maps.now()));
        MainWindowScene& scene = maps.openScene();
        MeshMapPresenter& map = *scene.meshMap();
        QSignalSpy camera(&map, &MeshMapPresenter::regionRequested);

        map.appeared();
        auto asked = moves(camera);
        QCOMPARE(asked.size(), 2u);
        compareRegion(asked[0].region, savedRegion);
        QVERIFY(!asked[0].animated);
        // One node: centred on it, both spans the minimum.
        compareRegion(asked[1].region, {{52.52, 13.40}, 0.02, 0.02});
        QVERIFY(asked[1].animated);
        QVERIFY(scene.state().hasFittedMeshtasticDevices());

        // Positions that change later leave the camera alone; shown again,
        // the map only restores.
        camera.clear();
        maps.report(hikerNode, "Hiker", "HK", positionOf(hikerNode, 52.53, 13.41, maps.now()));
        QCOMPARE(camera.size(), 0);
        map.disappeared();
        map.appeared();
        asked = moves(camera);
        QCOMPARE(asked.size(), 1u);
        QVERIFY(!asked[0].animated);
    }

    // No position yet: the saved region shows under the notice until the
    // first position arrives, which fits the camera once.
    void fitsWhenTheFirstPositionArrives() {
        MapRig maps(storeSavedRegion);
        maps.report(baseNode, "Base", "BS");
        MeshMapPresenter& map = *maps.openScene().meshMap();
        QSignalSpy camera(&map, &MeshMapPresenter::regionRequested);
        QSignalSpy waiting(&map, &MeshMapPresenter::waitingChanged);
        map.appeared();
        QCOMPARE(camera.size(), 1);
        QVERIFY(map.isWaitingForPosition());

        // Two nodes at one latitude, 0.1° apart: the latitude span is the
        // minimum, the longitude span 1.45 times the distance.
        maps.report(bikeNode, "Bicycle", "BK", positionOf(bikeNode, 52.5, 13.3, maps.now()));
        QVERIFY(!map.isWaitingForPosition());
        QCOMPARE(waiting.size(), 1);
        maps.report(hikerNode, "Hiker", "HK", positionOf(hikerNode, 52.5, 13.4, maps.now()));
        const auto asked = moves(camera);
        QCOMPARE(asked.size(), 2u);
        compareRegion(asked[1].region, {{52.5, 13.3}, 0.02, 0.02});
        QVERIFY(asked[1].animated);
        // The fit came with the first position; the second moves nothing.
        QCOMPARE(map.positionedMeshtasticDevices().size(), 2u);
    }

    // Without a saved region nothing is restored; positions that arrive
    // while the map is not shown are fitted when it comes, once per window.
    void eachWindowFitsOnceWhenItsMapIsShown() {
        MapRig maps;
        MainWindowScene& first = maps.openScene();
        QSignalSpy firstCamera(first.meshMap(), &MeshMapPresenter::regionRequested);
        maps.report(bikeNode, "Bicycle", "BK", positionOf(bikeNode, 52.5, 13.3, maps.now()));
        maps.report(hikerNode, "Hiker", "HK", positionOf(hikerNode, 52.5, 13.4, maps.now()));
        QCOMPARE(firstCamera.size(), 0);
        QVERIFY(!first.state().hasFittedMeshtasticDevices());

        first.meshMap()->appeared();
        auto asked = moves(firstCamera);
        QCOMPARE(asked.size(), 1u);
        compareRegion(asked[0].region, {{52.5, 13.35}, 0.02, 0.145});

        MainWindowScene& second = maps.openScene();
        QSignalSpy secondCamera(second.meshMap(), &MeshMapPresenter::regionRequested);
        second.meshMap()->appeared();
        asked = moves(secondCamera);
        QCOMPARE(asked.size(), 1u);
        compareRegion(asked[0].region, {{52.5, 13.35}, 0.02, 0.145});
    }

    // Every region the map settles on is kept in the settings, and the
    // next window (or launch) starts from it.
    void savesEveryRegionTheMapSettlesOn() {
        MapRig maps;
        MainWindowScene& scene = maps.openScene();
        QVERIFY(!scene.state().hasSavedMapRegion());
        scene.meshMap()->cameraChangeEnded(map::MapRegion({{47.37, 8.54}, 0.05, 0.07}));
        scene.meshMap()->cameraChangeEnded(map::MapRegion({{-33.86, 151.21}, 0.25, 0.5}));
        QSettings& defaults = maps.rig.settings;
        QCOMPARE(defaults.value("map.hasSavedRegion").toBool(), true);
        QCOMPARE(defaults.value("map.centerLatitude").toDouble(), -33.86);
        QCOMPARE(defaults.value("map.centerLongitude").toDouble(), 151.21);
        QCOMPARE(defaults.value("map.latitudeDelta").toDouble(), 0.25);
        QCOMPARE(defaults.value("map.longitudeDelta").toDouble(), 0.5);

        defaults.sync();
        QSettings reread(defaults.fileName(), QSettings::IniFormat);
        QCOMPARE(reread.value("map.centerLongitude").toString(), QStringLiteral("151.21"));
        MainWindowScene& next = maps.openScene();
        QSignalSpy camera(next.meshMap(), &MeshMapPresenter::regionRequested);
        next.meshMap()->appeared();
        const auto asked = moves(camera);
        QCOMPARE(asked.size(), 1u);
        compareRegion(asked[0].region, {{-33.86, 151.21}, 0.25, 0.5});
    }

    // The toolbar's fit button frames the mesh (0.02° at least), the
    // movement control a node's path (0.002° at least); positions that
    // cannot be drawn are left out, and with none left nothing moves.
    void fitButtonAndMovementControlMoveTheCamera() {
        MapRig maps;
        MainWindowScene& scene = maps.openScene();
        maps.report(bikeNode, "Bicycle", "BK", positionOf(bikeNode, 52.50, 13.30, maps.now()));
        maps.report(hikerNode, "Hiker", "HK", positionOf(hikerNode, 52.60, 13.50, maps.now()));
        QSignalSpy camera(scene.meshMap(), &MeshMapPresenter::regionRequested);

        scene.state().fitMeshtasticDevices();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const auto at = maps.now();
        scene.state().fitPositions({positionOf(hikerNode, 52.5001, 13.4, at), positionOf(hikerNode, 52.5, 13.404, at),
                                    positionOf(hikerNode, 214.0, 13.4, at), positionOf(hikerNode, 52.5, nan, at)},
                                   0.002);
        scene.state().fitPositions({}, 0.002);
        scene.state().fitPositions({positionOf(hikerNode, 91.0, 13.4, at)}, 0.002);

        const auto asked = moves(camera);
        QCOMPARE(asked.size(), 2u);
        compareRegion(asked[0].region, {{52.55, 13.40}, 0.1 * 1.45, 0.2 * 1.45});
        QVERIFY(asked[0].animated);
        compareRegion(asked[1].region, {{52.50005, 13.402}, 0.002, 0.004 * 1.45});
        QVERIFY(asked[1].animated);

        // The inspector's movement control reaches this window's map: the
        // hiker's path is drawn and framed.
        maps.report(hikerNode, "Hiker", "HK", positionOf(hikerNode, 52.6005, 13.5010, maps.now()));
        maps.model().setSelectedNodeID(hikerNode);
        camera.clear();
        scene.nodeInspector()->toggleMovement();
        QVERIFY(scene.meshMap()->hasMovementPath());
        const auto framed = moves(camera);
        QCOMPARE(framed.size(), 1u);
        compareRegion(framed[0].region, {{52.60025, 13.5005}, 0.002, 0.002});
        QVERIFY(framed[0].animated);
    }

    // Markers, the marked area and the movement path follow the model live;
    // pressing a marker selects its node.
    void drawsTheMeshAsTheModelHasIt() {
        MapRig maps;
        MainWindowScene& scene = maps.openScene();
        scene.state().windowShown();
        MeshMapPresenter& map = *scene.meshMap();
        MeshMapMarkers& markers = *map.markers();
        QAbstractItemModelTester tester(&markers);
        const auto start = maps.now();
        maps.report(baseNode, "Base", "BS");
        maps.report(bikeNode, "Bicycle", "BK", positionOf(bikeNode, 52.50, 13.30, start - 2h));
        maps.report(hikerNode, "", "HA", positionOf(hikerNode, 52.51, 13.31, start - 25h));
        maps.report(hikerNode, "", "HA", positionOf(hikerNode, 52.52, 13.32, start - 3h));
        // In the nodes' order (by long name: the hiker has none).
        QCOMPARE(markers.rowCount(), 2);
        const auto row = [&](int i, int role) { return markers.data(markers.index(i), role); };
        QCOMPARE(row(0, MeshMapMarkers::NumberRole).toUInt(), hikerNode);
        QCOMPARE(row(0, MeshMapMarkers::TitleRole).toString(), QStringLiteral("HA"));
        QCOMPARE(row(0, MeshMapMarkers::LatitudeRole).toDouble(), 52.52);
        QCOMPARE(row(0, MeshMapMarkers::LongitudeRole).toDouble(), 13.32);
        QCOMPARE(row(1, MeshMapMarkers::TitleRole).toString(), QStringLiteral("Bicycle"));
        QCOMPARE(row(1, MeshMapMarkers::ColourRole).toString(), QStringLiteral("blue"));
        QCOMPARE(row(1, MeshMapMarkers::SymbolRole).toString(), QStringLiteral("location.fill"));

        // A report moves its marker only.
        QSignalSpy reset(&markers, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&markers, &QAbstractItemModel::dataChanged);
        maps.report(hikerNode, "", "HA", positionOf(hikerNode, 52.53, 13.33, start - 1h));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(reset.size(), 0);

        // Guarding the bicycle turns its marker orange with its profile's symbol.
        maps.model().setGuardProfile(core::GuardProfile::bicycle);
        maps.model().setGuarded(bikeNode);
        QCOMPARE(row(1, MeshMapMarkers::ColourRole).toString(), QStringLiteral("orange"));
        QCOMPARE(row(1, MeshMapMarkers::SymbolRole).toString(), QStringLiteral("bicycle"));
        maps.model().setGuardProfile(core::GuardProfile::general);
        QCOMPARE(row(1, MeshMapMarkers::SymbolRole).toString(), QStringLiteral("shield.checkered"));
        QCOMPARE(row(0, MeshMapMarkers::ColourRole).toString(), QStringLiteral("blue"));

        // The marked area comes with the mark, follows the radius and goes with it.
        QVERIFY(!map.hasMarkedArea());
        maps.model().markGuardedPosition();
        QVERIFY(map.hasMarkedArea());
        QCOMPARE(map.markedLatitude(), 52.50);
        QCOMPARE(map.markedLongitude(), 13.30);
        QSignalSpy area(&map, &MeshMapPresenter::markedAreaChanged);
        maps.model().setParkingRadius(120);
        QCOMPARE(area.size(), 1);
        QCOMPARE(map.markedRadius(), 120.0);
        maps.model().clearParking();
        QVERIFY(!map.hasMarkedArea());

        // The hiker's path: the two reports of the last 24 hours, oldest first.
        QVERIFY(!map.hasMovementPath());
        maps.model().setSelectedNodeID(hikerNode);
        scene.state().setMovementNodeID(hikerNode);
        QVERIFY(map.hasMovementPath());
        const auto path = map.movementPath().coordinates();
        QCOMPARE(path.size(), 2u);
        QCOMPARE(path[0].latitude, 52.52);
        QCOMPARE(path[1].latitude, 52.53);
        // Once the older one is more than a day old, one is left: no path,
        // until the next report.
        maps.rig.clock.advance(21h + 1s);
        maps.app().clock().advance();
        QVERIFY(!map.hasMovementPath());
        maps.report(hikerNode, "", "HA", positionOf(hikerNode, 52.54, 13.34, maps.now()));
        QCOMPARE(map.movementPath().coordinates().size(), 2u);

        // Pressing the bicycle's marker selects it, which hides the hiker's path.
        map.selectNode(bikeNode);
        QCOMPARE(maps.model().selectedNodeID(), std::optional(bikeNode));
        QCOMPARE(scene.state().movementNodeID(), std::nullopt);
        QVERIFY(!map.hasMovementPath());
    }
};

QTEST_MAIN(MeshMapPresenterTests)
#include "MeshMapPresenterTests.moc"
