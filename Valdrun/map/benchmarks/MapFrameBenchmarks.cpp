// Frame times of the map, on the software scene graph (offscreen) and on
// OpenGL (an X display with Mesa), with a mesh-sized load: 500 annotated markers, a 10,000-point path and a circle.
// Reports the median and 90th percentile frame of a drag, of zoom steps
// redrawn from tiles already loaded, and of the frame that paints the path
// anew once a zoom has settled, each against the same frames of the map
// without overlays taken in turns with them (a drag's frames for the path);
// the drag and the zoom steps also tilted to 60°, against the bare map at
// that tilt and flat.
#include "Valdrun/map/MapSurface.h"
#include "Valdrun/map/benchmarks/MapFrameMeasures.h"

#include "core/benchmarks/BriefRun.h"

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Valdrun_MapPlugin)

using namespace valdrun::map;

namespace {

const GeoRegion city{{47.37, 8.54}, 0.06, 0.08};

// `BenchmarkMarker`: a disc with a white arrowhead, painted as annotations draw.
class Marker : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY colorChanged)

public:
    Marker() { setImplicitSize(38, 38); }

    void paint(QPainter* painter) override {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color_);
        painter->drawEllipse(QRectF(0, 0, width(), height()));
        QFont font;
        font.setPixelSize(15);
        painter->setFont(font);
        painter->setPen(Qt::white);
        painter->drawText(QRectF(0, 0, width(), height()), Qt::AlignCenter, QStringLiteral("\u25B2"));
    }

signals:
    void colorChanged();

private:
    QColor color_;
};

const char* scene = R"(
import QtQuick
import Valdrun.Map
import MapBenchmarkItems
MapView {
    width: 1024; height: 768
    property var markers: []
    property alias path: line.path
    MapCircle { latitude: 47.37; longitude: 8.54; radius: 500; color: "#1f007aff"; strokeColor: "#a6007aff"; lineWidth: 2 }
    property alias pathWidth: line.lineWidth
    MapPolyline { id: line; strokeColor: "#c7007aff"; lineWidth: 3 }
    Repeater {
        model: markers
        delegate: MapAnnotation {
            required property var modelData
            latitude: modelData.latitude
            longitude: modelData.longitude
            title: modelData.title
            BenchmarkMarker { color: modelData.guarded ? "#ff9500" : "#007aff" }
        }
    }
}
)";

const char* bareScene = R"(
import QtQuick
import Valdrun.Map
MapView { width: 1024; height: 768 }
)";

// A view of `qml`, whose root is the map.
std::unique_ptr<QQuickView> makeView(const char* qml) {
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath("qrc:/qt/qml");
    QQmlComponent component(view->engine());
    component.setData(qml, QUrl("qrc:/MapFrameBenchmarkScene.qml"));
    QObject* root = component.create();
    if (!root || !qobject_cast<MapSurface*>(root)) qFatal("%s", qPrintable(component.errorString()));
    view->setContent(QUrl(), &component, root);
    return view;
}

MapSurface& mapOf(QQuickView& view) { return *qobject_cast<MapSurface*>(view.rootObject()); }

struct Fixture {
    QTemporaryDir tiles;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<QQuickView> bareView;
    std::unique_ptr<QQuickView> flatBareView;
    MapSurface* map = nullptr;

    Fixture() {
        qmlRegisterType<Marker>("MapBenchmarkItems", 1, 0, "BenchmarkMarker");
        QSettings settings;
        settings.setValue("tiles.urlTemplate", benchmarks::writeSolidTiles(tiles.path()));
        settings.setValue("tiles.maximumZoom", 19);

        view = makeView(scene);
        bareView = makeView(bareScene);
        flatBareView = makeView(bareScene);
        map = &mapOf(*view);
        QObject* root = map;

        QRandomGenerator random(17);
        QVariantList markers;
        for (int i = 0; i < 500; ++i) {
            markers.append(QVariantMap{
                {"latitude", city.center.latitude + (random.generateDouble() - 0.5) * city.latitudeDelta},
                {"longitude", city.center.longitude + (random.generateDouble() - 0.5) * city.longitudeDelta},
                {"title", QStringLiteral("Node %1").arg(i)},
                {"guarded", i == 0}});
        }
        root->setProperty("markers", markers);
        // A day of positions every nine seconds: parked spells (fixes
        // scattered a few metres) and rides at about 15 m a fix.
        std::vector<GeoCoordinate> path;
        GeoCoordinate at = city.center;
        for (int spell = 0; spell < 20; ++spell) {
            const bool riding = spell % 2 == 1;
            const double heading = random.generateDouble() * 2 * M_PI;
            const GeoCoordinate parked = at;
            for (int i = 0; i < (riding ? 300 : 700); ++i) {
                if (riding) {
                    const double turn = heading + (random.generateDouble() - 0.5) * 0.6;
                    at.latitude = std::clamp(at.latitude + std::cos(turn) * 0.000135, 47.345, 47.395);
                    at.longitude = std::clamp(at.longitude + std::sin(turn) * 0.0002, 8.505, 8.575);
                } else {
                    at = {parked.latitude + (random.generateDouble() - 0.5) * 0.00008,
                          parked.longitude + (random.generateDouble() - 0.5) * 0.00012};
                }
                path.push_back(at);
            }
        }
        root->setProperty("path", QVariant::fromValue(MapPath(std::move(path))));

        view->show();
        bareView->show();
        flatBareView->show();
    }

    benchmarks::ShownMap full() { return {*view, *map}; }
    benchmarks::ShownMap bare() { return {*bareView, mapOf(*bareView)}; }
    // For the tilted frames, the bare map flat beside them.
    benchmarks::ShownMap flatBare() { return {*flatBareView, mapOf(*flatBareView)}; }
};

// Made on first use, after the application object; ended before it.
std::unique_ptr<Fixture> fixture_;

Fixture& fixture() {
    if (!fixture_) fixture_ = std::make_unique<Fixture>();
    return *fixture_;
}

void BM_PanFrame(benchmark::State& state) {
    Fixture& f = fixture();
    benchmarks::measurePan(state, f.full(), f.bare(), city);
}
BENCHMARK(BM_PanFrame)->Iterations(valdrun::benchmarking::iterations(400))->Unit(benchmark::kMillisecond);

void BM_ZoomStepFromCachedTiles(benchmark::State& state) {
    Fixture& f = fixture();
    benchmarks::measureZoomSteps(state, f.full(), f.bare(), city);
}
BENCHMARK(BM_ZoomStepFromCachedTiles)->Iterations(valdrun::benchmarking::iterations(100))->Unit(benchmark::kMillisecond);

// The same, tilted to 60°.
void BM_TiltedPanFrame(benchmark::State& state) {
    Fixture& f = fixture();
    benchmarks::measureTiltedPan(state, f.full(), f.bare(), f.flatBare(), city, 60);
}
BENCHMARK(BM_TiltedPanFrame)->Iterations(valdrun::benchmarking::iterations(200))->Unit(benchmark::kMillisecond);

void BM_TiltedZoomStepFromCachedTiles(benchmark::State& state) {
    Fixture& f = fixture();
    benchmarks::measureTiltedZoomSteps(state, f.full(), f.bare(), f.flatBare(), city, 60);
}
BENCHMARK(BM_TiltedZoomStepFromCachedTiles)->Iterations(valdrun::benchmarking::iterations(100))->Unit(benchmark::kMillisecond);

// The frame that paints the path anew, as after a zoom has settled: its
// width is nudged so that it must be painted again.
void BM_PathRepaintFrame(benchmark::State& state) {
    Fixture& f = fixture();
    bool nudged = false;
    benchmarks::measureRepaint(state, f.full(), f.bare(), city, [&] {
        f.map->setProperty("pathWidth", nudged ? 3.0 : 3.01);
        nudged = !nudged;
    });
}
BENCHMARK(BM_PathRepaintFrame)->Iterations(valdrun::benchmarking::iterations(50))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchmarks::runOnBothSceneGraphs(argc, argv, QStringLiteral("MapFrameBenchmarks"), [] { fixture_.reset(); });
}

#include "MapFrameBenchmarks.moc"
