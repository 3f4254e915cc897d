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
#include <QPointingDevice>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace valdrun::map::benchmarks {

namespace {

void sendMouse(QQuickWindow& window, const QPointingDevice& mouse, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, at, window.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier, &mouse);
    QCoreApplication::sendEvent(&window, &event);
}

double millisecondsSince(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// A drag on one window, back and forth over 200 px in 5 px steps, with a
// mouse of its own: the window's items grab the points of a device, so a
// drag with the same mouse in another window would end this one.
class Drag {
public:
    explicit Drag(QQuickWindow& window)
        : window_(window),
          mouse_(QStringLiteral("Benchmark mouse"), ++lastMouse, QInputDevice::DeviceType::Mouse,
                 QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3) {
        sendMouse(window_, mouse_, QEvent::MouseButtonPress, at_);
    }
    ~Drag() { sendMouse(window_, mouse_, QEvent::MouseButtonRelease, at_); }
    Drag(const Drag&) = delete;
    Drag& operator=(const Drag&) = delete;

    // One step, rendered; returns its milliseconds.
    double step() {
        QElapsedTimer timer;
        timer.start();
        at_ += QPointF((step_++ / 40) % 2 ? -5 : 5, 0);
        sendMouse(window_, mouse_, QEvent::MouseMove, at_);
        ::benchmark::DoNotOptimize(window_.grabWindow());
        return millisecondsSince(timer);
    }

private:
    static inline qint64 lastMouse = 1000;
    QQuickWindow& window_;
    QPointingDevice mouse_;
    QPointF at_{300, 300};
    int step_ = 0;
};

void show(const ShownMap& shown, const GeoRegion& region) {
    shown.map.setRegion(region, false);
    settle(shown.window, shown.map);
}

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

void measurePan(::benchmark::State& state, const ShownMap& full, const ShownMap& bare, const GeoRegion& region) {
    show(full, region);
    show(bare, region);
    std::vector<double> fullFrames, bareFrames;
    {
        Drag fullDrag(full.window), bareDrag(bare.window);
        for (auto _ : state) {
            fullFrames.push_back(fullDrag.step());
            bareFrames.push_back(bareDrag.step());
        }
    }
    reportFrames(state, fullFrames, bareFrames);
}

void measureZoomSteps(::benchmark::State& state, const ShownMap& full, const ShownMap& bare, const GeoRegion& region) {
    const GeoRegion closer{region.center, region.latitudeDelta / 2, region.longitudeDelta / 2};
    for (const ShownMap* shown : {&full, &bare}) {
        show(*shown, closer);
        show(*shown, region);
    }
    const auto frame = [](const ShownMap& shown, const GeoRegion& to) {
        QElapsedTimer timer;
        timer.start();
        shown.map.setRegion(to, false);
        ::benchmark::DoNotOptimize(shown.window.grabWindow());
        return millisecondsSince(timer);
    };
    std::vector<double> fullFrames, bareFrames;
    bool in = true;
    for (auto _ : state) {
        fullFrames.push_back(frame(full, in ? closer : region));
        bareFrames.push_back(frame(bare, in ? closer : region));
        in = !in;
        // The movement ends once the event loop turns.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    reportFrames(state, fullFrames, bareFrames);
}

void measureRepaint(::benchmark::State& state, const ShownMap& full, const ShownMap& bare, const GeoRegion& region,
                    const std::function<void()>& repaint) {
    show(full, region);
    show(bare, region);
    std::vector<double> fullFrames, bareFrames;
    Drag bareDrag(bare.window);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        repaint();
        ::benchmark::DoNotOptimize(full.window.grabWindow());
        fullFrames.push_back(millisecondsSince(timer));
        bareFrames.push_back(bareDrag.step());
    }
    reportFrames(state, fullFrames, bareFrames);
}

void reportFrames(::benchmark::State& state, std::vector<double>& full, std::vector<double>& bare) {
    if (full.empty() || bare.empty()) return;
    const auto median = [](std::vector<double>& frames) {
        std::ranges::sort(frames);
        return frames[frames.size() / 2];
    };
    const double fullMedian = median(full), bareMedian = median(bare);
    state.counters["median_ms"] = fullMedian;
    state.counters["p90_ms"] = full[full.size() * 9 / 10];
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["bare_p90_ms"] = bare[bare.size() * 9 / 10];
    state.counters["ratio"] = fullMedian / bareMedian;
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
