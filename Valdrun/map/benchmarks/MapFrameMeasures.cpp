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

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

void show(const ShownMap& shown, const GeoRegion& region, double tilt = 0) {
    shown.map.setRegion(region, false);
    if (tilt != 0) shown.map.setTilt(tilt);
    settle(shown.window, shown.map);
}

// Calls `frame` for each of `count` maps, starting with a different one on
// each turn: the first frame after a pause meets caches the others have not
// filled, and the maps share their tiles' pictures, so a map always drawn
// first would pay for the others.
void inTurns(std::size_t count, std::size_t turn, const std::function<void(std::size_t)>& frame) {
    for (std::size_t k = 0; k < count; ++k) frame((turn + k) % count);
}

double median(std::vector<double>& frames) {
    std::ranges::sort(frames);
    return frames[frames.size() / 2];
}

// One zoom step's frame: the region and, for a tilted map, the tilt again
// (a region is shown flat), rendered.
double zoomFrame(const ShownMap& shown, const GeoRegion& to, double tilt) {
    QElapsedTimer timer;
    timer.start();
    shown.map.setRegion(to, false);
    if (tilt != 0) shown.map.setTilt(tilt);
    ::benchmark::DoNotOptimize(shown.window.grabWindow());
    return millisecondsSince(timer);
}

// Zoom steps of `maps` (each shown at its tilt) between `region` and half
// its spans, both loaded first, a frame of each map in turn.
std::vector<std::vector<double>> zoomStepFrames(::benchmark::State& state,
                                                const std::vector<std::pair<const ShownMap*, double>>& maps,
                                                const GeoRegion& region) {
    const GeoRegion closer{region.center, region.latitudeDelta / 2, region.longitudeDelta / 2};
    for (const auto& [shown, tilt] : maps) {
        show(*shown, closer, tilt);
        show(*shown, region, tilt);
    }
    std::vector<std::vector<double>> frames(maps.size());
    bool in = true;
    std::size_t turn = 0;
    for (auto _ : state) {
        inTurns(maps.size(), turn++, [&](std::size_t i) {
            frames[i].push_back(zoomFrame(*maps[i].first, in ? closer : region, maps[i].second));
        });
        in = !in;
        // The movement ends once the event loop turns.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // A step in costs more than the step back out; a median over both kinds
    // would fall between them, wherever the few frames near the middle lie.
    // Each figure is the mean of a step in and the step back out.
    for (std::vector<double>& mapFrames : frames) {
        std::vector<double> pairs;
        for (std::size_t i = 0; i + 1 < mapFrames.size(); i += 2) pairs.push_back((mapFrames[i] + mapFrames[i + 1]) / 2);
        mapFrames = std::move(pairs);
    }
    return frames;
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
        Drag* drags[] = {&fullDrag, &bareDrag};
        std::vector<double>* frames[] = {&fullFrames, &bareFrames};
        std::size_t turn = 0;
        for (auto _ : state) inTurns(2, turn++, [&](std::size_t i) { frames[i]->push_back(drags[i]->step()); });
    }
    reportFrames(state, fullFrames, bareFrames);
}

void measureZoomSteps(::benchmark::State& state, const ShownMap& full, const ShownMap& bare, const GeoRegion& region) {
    auto frames = zoomStepFrames(state, {{&full, 0}, {&bare, 0}}, region);
    reportFrames(state, frames[0], frames[1]);
}

void measureTiltedPan(::benchmark::State& state, const ShownMap& full, const ShownMap& bare, const ShownMap& flatBare,
                      const GeoRegion& region, double tilt) {
    show(full, region, tilt);
    show(bare, region, tilt);
    show(flatBare, region);
    std::vector<double> fullFrames, bareFrames, flatBareFrames;
    {
        Drag fullDrag(full.window), bareDrag(bare.window), flatBareDrag(flatBare.window);
        Drag* drags[] = {&fullDrag, &bareDrag, &flatBareDrag};
        std::vector<double>* frames[] = {&fullFrames, &bareFrames, &flatBareFrames};
        std::size_t turn = 0;
        for (auto _ : state) inTurns(3, turn++, [&](std::size_t i) { frames[i]->push_back(drags[i]->step()); });
    }
    reportFrames(state, fullFrames, bareFrames);
    reportFlatBare(state, flatBareFrames);
}

void measureTiltedZoomSteps(::benchmark::State& state, const ShownMap& full, const ShownMap& bare,
                            const ShownMap& flatBare, const GeoRegion& region, double tilt) {
    auto frames = zoomStepFrames(state, {{&full, tilt}, {&bare, tilt}, {&flatBare, 0}}, region);
    reportFrames(state, frames[0], frames[1]);
    reportFlatBare(state, frames[2]);
}

void measureRepaint(::benchmark::State& state, const ShownMap& full, const ShownMap& bare, const GeoRegion& region,
                    const std::function<void()>& repaint) {
    show(full, region);
    show(bare, region);
    std::vector<double> fullFrames, bareFrames;
    Drag bareDrag(bare.window);
    std::size_t turn = 0;
    for (auto _ : state) {
        inTurns(2, turn++, [&](std::size_t i) {
            if (i == 1) {
                bareFrames.push_back(bareDrag.step());
                return;
            }
            QElapsedTimer timer;
            timer.start();
            repaint();
            ::benchmark::DoNotOptimize(full.window.grabWindow());
            fullFrames.push_back(millisecondsSince(timer));
        });
    }
    reportFrames(state, fullFrames, bareFrames);
}

void reportFrames(::benchmark::State& state, std::vector<double>& full, std::vector<double>& bare) {
    if (full.empty() || bare.empty()) return;
    const double fullMedian = median(full), bareMedian = median(bare);
    state.counters["median_ms"] = fullMedian;
    state.counters["p90_ms"] = full[full.size() * 9 / 10];
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["bare_p90_ms"] = bare[bare.size() * 9 / 10];
    state.counters["ratio"] = fullMedian / bareMedian;
}

void reportFlatBare(::benchmark::State& state, std::vector<double>& flatBare) {
    if (flatBare.empty()) return;
    const double flatMedian = median(flatBare);
    state.counters["bare_flat_median_ms"] = flatMedian;
    state.counters["tilt_cost"] = state.counters["bare_median_ms"] / flatMedian;
}

int runOnBothSceneGraphs(int argc, char** argv, const QString& name, const std::function<void()>& finish) {
    const std::string_view option = "--scene-graph=";
    std::string sceneGraph;
    std::vector<char*> others;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with(option))
            sceneGraph = argument.substr(option.size());
        else
            others.push_back(argv[i]);
    }
    if (sceneGraph.empty()) {
        // Each scene graph in a process of its own: a process takes its
        // scene graph once, with its first window.
        int status = 0;
        for (const std::string chosen : {"software", "opengl"}) {
            std::vector<std::string> command;
            if (chosen == "opengl") command.emplace_back(VALDRUN_GL_DISPLAY_RUNNER);
            command.emplace_back(argv[0]);
            command.push_back(std::string(option) + chosen);
            for (std::size_t i = 1; i < others.size(); ++i) command.emplace_back(others[i]);
            std::vector<char*> arguments;
            for (std::string& part : command) arguments.push_back(part.data());
            arguments.push_back(nullptr);
            std::fflush(stdout);
            pid_t child = 0;
            if (posix_spawn(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) return 1;
            int childStatus = 0;
            while (waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
            }
            if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0) status = 1;
        }
        return status;
    }
    if (sceneGraph == "software") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else if (sceneGraph != "opengl") {
        std::fprintf(stderr, "%s: --scene-graph takes software or opengl\n", argv[0]);
        return 64;
    }
    QStandardPaths::setTestModeEnabled(true);
    int count = int(others.size());
    QGuiApplication app(count, others.data());
    QCoreApplication::setOrganizationName(QStringLiteral("ValdrunTests"));
    QCoreApplication::setApplicationName(name);
    ::benchmark::AddCustomContext("scene_graph", sceneGraph);
    ::benchmark::Initialize(&count, others.data());
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    if (finish) finish();
    return 0;
}

}  // namespace valdrun::map::benchmarks
