#include "Valdrun/map/benchmarks/MapFrameMeasures.h"

#include "Valdrun/map/MapSurface.h"
#include "Valdrun/map/TileLoader.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace valdrun::map::benchmarks {

namespace {

void sendMouse(QQuickWindow& window, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, window.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

double millisecondsSince(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

}  // namespace

QString writeSolidTiles(const QString& folder) {
    for (int z = 0; z <= 19; ++z) {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor::fromHsv((z * 37) % 360, 60, 230));
        tile.save(QDir(folder).filePath(QStringLiteral("%1.png").arg(z)));
    }
    return QUrl::fromLocalFile(folder).toString() + QStringLiteral("/{z}.png");
}

void settle(QQuickWindow& window, MapSurface& map) {
    for (int i = 0; i < 400; ++i) {
        QCoreApplication::processEvents();
        window.grabWindow();
        if (i > 3 && !map.isMoving() && map.tiles()->requestsInFlight() == 0) return;
    }
}

void measurePan(::benchmark::State& state, QQuickWindow& window, MapSurface& map, const GeoRegion& region) {
    map.setRegion(region, false);
    settle(window, map);
    std::vector<double> frames;
    QPointF at(300, 300);
    sendMouse(window, QEvent::MouseButtonPress, at);
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        at += QPointF((step++ / 40) % 2 ? -5 : 5, 0);
        sendMouse(window, QEvent::MouseMove, at);
        ::benchmark::DoNotOptimize(window.grabWindow());
        frames.push_back(millisecondsSince(timer));
    }
    sendMouse(window, QEvent::MouseButtonRelease, at);
    reportFrames(state, frames);
}

void measureZoomSteps(::benchmark::State& state, QQuickWindow& window, MapSurface& map, const GeoRegion& region) {
    const GeoRegion closer{region.center, region.latitudeDelta / 2, region.longitudeDelta / 2};
    map.setRegion(closer, false);
    settle(window, map);
    map.setRegion(region, false);
    settle(window, map);
    std::vector<double> frames;
    bool in = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        map.setRegion(in ? closer : region, false);
        ::benchmark::DoNotOptimize(window.grabWindow());
        frames.push_back(millisecondsSince(timer));
        in = !in;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    reportFrames(state, frames);
}

void reportFrames(::benchmark::State& state, std::vector<double>& frames) {
    if (frames.empty()) return;
    std::ranges::sort(frames);
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p90_ms"] = frames[frames.size() * 9 / 10];
}

int runOffscreen(int argc, char** argv, const QString& name, const std::function<void()>& finish) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ValdrunTests"));
    QCoreApplication::setApplicationName(name);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    if (finish) finish();
    return 0;
}

}  // namespace valdrun::map::benchmarks
