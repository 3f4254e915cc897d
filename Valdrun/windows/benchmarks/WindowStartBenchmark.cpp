// Cold start of the application to the first rendered frame of its main
// window, offscreen: the model made over full stores (10,000 positions, 5,000
// messages) and 200 tracked Bluetooth devices, then its main window opened.
//
// Each run of the program measures one start (the first one is the cold one:
// nothing of the QML engine, the fonts or the icons is cached yet); ask for
// more with --benchmark_repetitions. Two figures: the window's first frame,
// and its first frame once the model holds the stored history and messages.

#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include "Valdrun/bluetooth/BluetoothTrackerManager.h"
#include "Valdrun/model/ValdrunModel.h"
#include "Valdrun/platform/Clock.h"
#include "Valdrun/windows/AppScenes.h"
#include "Valdrun/windows/MainWindowScene.h"
#include "Valdrun/windows/tests/AppRig.h"

#include "core/AtomicFile.h"
#include "core/MeshMessage.h"
#include "core/MeshPosition.h"
#include "core/TrackedBluetoothDevice.h"
#include "jsonwire/JsonWire.h"

#include "core/benchmarks/BriefRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

Q_IMPORT_QML_PLUGIN(Valdrun_UiPlugin)

using namespace valdrun;
using jsonwire::Json;

namespace {

constexpr int storedPositions = 10000;
constexpr int storedMessages = 5000;
constexpr int trackedDevices = 200;

jsonwire::Instant minutesAgo(int minutes) {
    return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now()) -
           std::chrono::minutes(minutes);
}

// What a long-running installation has stored.
void storeFullHistory(testing::AppRig& rig) {
    const std::filesystem::path folder = rig.meshDataFolder();
    std::filesystem::create_directories(folder);
    Json positions = Json::array();
    for (int i = 0; i < storedPositions; ++i) {
        const core::MeshPosition position(jsonwire::Uuid::random(), 0xABCD0000u + static_cast<std::uint32_t>(i % 20),
                                          52.5 + i * 1e-5, 13.4 + i * 2e-5, 40, minutesAgo(storedPositions - i));
        positions.push_back(position.toJson());
    }
    core::AtomicFile::write(folder / "positions.json", *jsonwire::encodePretty(positions));
    Json messages = Json::array();
    for (int i = 0; i < storedMessages; ++i) {
        const core::MeshMessage message(jsonwire::Uuid::random(), static_cast<std::uint32_t>(i + 1),
                                        0xABCD0000u + static_cast<std::uint32_t>(i % 20), 0xFFFFFFFF, 0,
                                        "Message " + std::to_string(i) + " from the ridge: all well, heading down.",
                                        minutesAgo(storedMessages - i), i % 3 == 0);
        messages.push_back(message.toJson());
    }
    core::AtomicFile::write(folder / "messages.json", *jsonwire::encodePretty(messages));

    std::vector<core::TrackedBluetoothDevice> devices;
    for (int i = 0; i < trackedDevices; ++i) {
        devices.push_back({jsonwire::Uuid::random(), "Tag " + std::to_string(i), "Tag " + std::to_string(i),
                           minutesAgo(600), minutesAgo(i), -60 - i % 30, 52.52, 13.405, i % 2 == 0, 30.0});
    }
    rig.storeTrackedBluetoothDevices(devices);
}

// Handles events as they come until `done()` holds; false after two minutes,
// far beyond any start a user would wait for, so that a busy machine running
// a sanitizer build reports no error where there is none.
bool processUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(120000);
    QTimer wake;  // so that the wait for events ends at the deadline
    wake.start(50);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop until `window` has drawn a frame after `ready()` holds.
bool waitForFrame(QQuickWindow& window, const std::function<bool()>& ready) {
    QSignalSpy drawn(&window, &QQuickWindow::frameSwapped);
    if (!processUntil(ready)) return false;
    const auto before = drawn.count();
    window.update();
    return processUntil([&] { return drawn.count() > before; });
}

void startToFirstFrame(benchmark::State& state, bool withStoresLoaded) {
    for (auto _ : state) {
        state.PauseTiming();
        SystemClock clock;
        auto rig = std::make_unique<testing::AppRig>(clock);
        storeFullHistory(*rig);
        state.ResumeTiming();

        ValdrunModel& model = rig->start(false);
        auto scenes = std::make_unique<AppScenes>(model, rig->defaults(), clock);
        MainWindowScene* scene = scenes->openMainWindow();
        const auto loaded = [&] {
            return !withStoresLoaded || (model.history().size() == storedPositions &&
                                         model.messages().size() == storedMessages);
        };
        // After an error the loop is left at once: Google Benchmark allows no
        // pause of the timer once an error has been reported.
        if (!waitForFrame(*scene->window(), loaded)) {
            state.SkipWithError("No frame was drawn.");
            break;
        }
        if (model.bluetoothTrackers().trackedDevices().size() != trackedDevices) {
            state.SkipWithError("The tracked devices were not loaded.");
            break;
        }

        state.PauseTiming();
        scenes.reset();
        rig.reset();
        state.ResumeTiming();
    }
}

void BM_ColdStartToFirstFrame(benchmark::State& state) { startToFirstFrame(state, false); }
void BM_ColdStartToFirstFrameWithStoresLoaded(benchmark::State& state) { startToFirstFrame(state, true); }

BENCHMARK(BM_ColdStartToFirstFrame)->Iterations(valdrun::benchmarking::iterations(1))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColdStartToFirstFrameWithStoresLoaded)->Iterations(valdrun::benchmarking::iterations(1))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
