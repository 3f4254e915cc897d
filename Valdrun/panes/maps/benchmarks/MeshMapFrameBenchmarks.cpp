// Frame times of the main window's mesh map, on the software scene graph
// (offscreen) and on OpenGL (an X display with Mesa), as the application
// builds it: the real view and presenter
// over the model, fed by the stand-in bridge with 500 nodes that have a
// position, one of them guarded with its marked area, and the movement path
// of a node with 10,000 positions of the last day (restored from the store).
// Reports the median and 90th percentile frame of a drag and of zoom steps
// redrawn from tiles already loaded, each against the same frames of a bare
// map (the map component with the same tiles and no overlays) taken in turns
// with them; both also tilted to 60°, against the bare map at that tilt and
// flat. Run from a Release build.

#include "Valdrun/map/MapSurface.h"
#include "Valdrun/map/TileLoader.h"
#include "Valdrun/map/benchmarks/MapFrameMeasures.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/model/tests/EventLines.h"
#include "Valdrun/panes/ContentViewState.h"
#include "Valdrun/panes/maps/MeshMapMarkers.h"
#include "Valdrun/panes/maps/MeshMapPresenter.h"
#include "Valdrun/panes/maps/tests/MapRig.h"
#include "Valdrun/windows/MainWindowScene.h"

#include "core/benchmarks/BriefRun.h"

#include <benchmark/benchmark.h>

#include <QQmlComponent>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using namespace valdrun::testing;
using namespace std::chrono_literals;

namespace {

constexpr int nodeCount = 500;
constexpr int pathLength = 10000;
constexpr std::uint32_t firstNode = 0x20000;
// The node whose path is drawn, and the guarded one.
constexpr std::uint32_t walker = firstNode + 1;
constexpr std::uint32_t guarded = firstNode;

const map::GeoRegion town{{47.37, 8.54}, 0.06, 0.08};

// The walker's day: a position every 8.6 s, a few metres apart, within the town.
std::vector<core::MeshPosition> walk(jsonwire::Instant now) {
    QRandomGenerator random(5);
    std::vector<core::MeshPosition> positions;
    double latitude = town.center.latitude;
    double longitude = town.center.longitude;
    double heading = 0;
    for (int i = 0; i < pathLength; ++i) {
        heading += (random.generateDouble() - 0.5) * 0.5;
        latitude = std::clamp(latitude + std::cos(heading) * 0.0001, 47.345, 47.395);
        longitude = std::clamp(longitude + std::sin(heading) * 0.00015, 8.505, 8.575);
        const auto at = now - 23h + std::chrono::milliseconds(i * 8600);
        positions.emplace_back(jsonwire::Uuid::random(), walker, latitude, longitude, std::nullopt, at);
    }
    return positions;
}

struct Fixture {
    QTemporaryDir tiles;
    std::unique_ptr<MapRig> maps;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickWindow> bareWindow;
    std::unique_ptr<QQuickWindow> flatBareWindow;
    map::MapSurface* map = nullptr;
    map::MapSurface* bareMap = nullptr;
    map::MapSurface* flatBareMap = nullptr;

    Fixture() {
        maps = std::make_unique<MapRig>([this](ModelRig& rig) {
            rig.settings.setValue(QStringLiteral("tiles.urlTemplate"), map::benchmarks::writeSolidTiles(tiles.path()));
            rig.settings.setValue(QStringLiteral("tiles.maximumZoom"), 19);
            writeStoreFile(rig.positionsFile(), walk(rig.clock.now()));
        });
        if (maps->model().history().size() != std::size_t(pathLength)) qFatal("The walker's day was not restored.");

        QRandomGenerator random(17);
        QStringList nodes;
        for (int i = 0; i < nodeCount; ++i) {
            const auto number = firstNode + static_cast<std::uint32_t>(i);
            const auto& last = maps->model().history().back();
            const core::MeshPosition position =
                number == walker ? last
                                 : positionOf(number,
                                              town.center.latitude + (random.generateDouble() - 0.5) * town.latitudeDelta,
                                              town.center.longitude +
                                                  (random.generateDouble() - 0.5) * town.longitudeDelta,
                                              maps->now());
            nodes.append(lines::node(lines::meshNode(number, "Node " + std::to_string(i), position, maps->now())));
        }
        maps->report(nodes);
        ValdrunModel& model = maps->model();
        model.setGuardProfile(core::GuardProfile::bicycle);
        model.setGuarded(guarded);
        model.markGuardedPosition();
        model.setParkingRadius(500);

        MainWindowScene& scene = maps->openScene();
        scene.state().windowShown();
        model.setSelectedNodeID(walker);
        scene.state().map().setMovementNodeID(walker);

        QQmlComponent component(&maps->app().engine());
        component.setData(R"(
            import QtQuick
            import Valdrun.Ui
            Window {
                id: root
                required property MainWindowScene scene
                width: 1024
                height: 768
                MeshMap { anchors.fill: parent; scene: root.scene }
            })",
                          QUrl(QStringLiteral("qrc:/MeshMapFrameBenchmark.qml")));
        window.reset(qobject_cast<QQuickWindow*>(
            component.createWithInitialProperties({{QStringLiteral("scene"), QVariant::fromValue(&scene)}})));
        if (!window) qFatal("%s", qPrintable(component.errorString()));
        map = window->findChild<map::MapSurface*>(QStringLiteral("meshMapView"));
        if (!map) qFatal("No mesh map.");
        window->show();
        map::benchmarks::settle(*window, *map);

        QQmlComponent bare(&maps->app().engine());
        bare.setData(R"(
            import QtQuick
            import Valdrun.Map
            Window {
                id: root
                required property QtObject tiles
                width: 1024
                height: 768
                MapView { objectName: "bareMap"; anchors.fill: parent; tiles: root.tiles }
            })",
                     QUrl(QStringLiteral("qrc:/BareMapFrameBenchmark.qml")));
        const auto makeBare = [&](std::unique_ptr<QQuickWindow>& made, map::MapSurface*& madeMap) {
            made.reset(qobject_cast<QQuickWindow*>(bare.createWithInitialProperties(
                {{QStringLiteral("tiles"), QVariant::fromValue(static_cast<QObject*>(maps->app().tiles()))}})));
            if (!made) qFatal("%s", qPrintable(bare.errorString()));
            madeMap = made->findChild<map::MapSurface*>(QStringLiteral("bareMap"));
            if (!madeMap) qFatal("No bare map.");
            made->show();
        };
        makeBare(bareWindow, bareMap);
        makeBare(flatBareWindow, flatBareMap);
        if (!scene.meshMap()->hasMovementPath() || scene.meshMap()->movementPath().coordinates().size() < pathLength ||
            scene.meshMap()->markers()->rowCount() != nodeCount || !scene.meshMap()->hasMarkedArea()) {
            qFatal("The mesh map does not show what it should.");
        }
    }

    map::benchmarks::ShownMap full() { return {*window, *map}; }
    map::benchmarks::ShownMap bare() { return {*bareWindow, *bareMap}; }
    // For the tilted frames, the bare map flat beside them.
    map::benchmarks::ShownMap flatBare() { return {*flatBareWindow, *flatBareMap}; }

    ~Fixture() {
        flatBareWindow.reset();
        bareWindow.reset();
        window.reset();
        maps.reset();
    }
};

// Made on first use, after the application object; ended before it.
std::unique_ptr<Fixture> fixture_;

Fixture& fixture() {
    if (!fixture_) fixture_ = std::make_unique<Fixture>();
    return *fixture_;
}

void BM_MeshMapPanFrame(benchmark::State& state) {
    Fixture& f = fixture();
    map::benchmarks::measurePan(state, f.full(), f.bare(), town);
}
BENCHMARK(BM_MeshMapPanFrame)->Iterations(valdrun::benchmarking::iterations(400))->Unit(benchmark::kMillisecond);

void BM_MeshMapZoomStepFromCachedTiles(benchmark::State& state) {
    Fixture& f = fixture();
    map::benchmarks::measureZoomSteps(state, f.full(), f.bare(), town);
}
BENCHMARK(BM_MeshMapZoomStepFromCachedTiles)->Iterations(valdrun::benchmarking::iterations(100))->Unit(benchmark::kMillisecond);

// The same, tilted to 60°.
void BM_MeshMapTiltedPanFrame(benchmark::State& state) {
    Fixture& f = fixture();
    map::benchmarks::measureTiltedPan(state, f.full(), f.bare(), f.flatBare(), town, 60);
}
BENCHMARK(BM_MeshMapTiltedPanFrame)->Iterations(valdrun::benchmarking::iterations(200))->Unit(benchmark::kMillisecond);

void BM_MeshMapTiltedZoomStepFromCachedTiles(benchmark::State& state) {
    Fixture& f = fixture();
    map::benchmarks::measureTiltedZoomSteps(state, f.full(), f.bare(), f.flatBare(), town, 60);
}
BENCHMARK(BM_MeshMapTiltedZoomStepFromCachedTiles)->Iterations(valdrun::benchmarking::iterations(100))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return map::benchmarks::runOnBothSceneGraphs(argc, argv, QStringLiteral("MeshMapFrameBenchmarks"), [] { fixture_.reset(); });
}
