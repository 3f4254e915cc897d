// The radio client through the real bridge on its pipes:
// - one request and its reply (a settings read the bridge refuses at once,
//   because the radio has not reported its local node: no serial traffic);
// - a burst of 10,000 event lines from the bridge on their way to the event
//   handler, and the longest time the main thread was kept busy meanwhile:
//   written by the bridge as it goes, and played back at pipe speed.

#include "Valdrun/radio/MeshRadio.h"
#include "Valdrun/radio/MeshRadioError.h"
#include "Valdrun/tests/doubles/TaskResult.h"

#include "Tarnwick/tests/ScriptedRadio.h"

#include "core/BridgeProtocol.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "core/benchmarks/BriefRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <type_traits>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

using valdrun::MeshRadio;
using valdrun::core::BridgeEvent;
using valdrun::core::BridgeResponse;

namespace {

// 10,000 lines; a brief run (the test command's) sends a tenth of them.
const int burstLines = valdrun::benchmarking::workItems(10000);

// Runs the event loop until `done` holds; throws after two minutes, far
// beyond what a burst takes, so that a loaded machine running a sanitizer
// build is not mistaken for a fault. The benchmarks report the throw as
// their error.
template <class Condition>
void runUntil(Condition done) {
    bool late = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { late = true; });
    guard.start(120000);
    while (!done()) {
        if (late) throw std::runtime_error("the bridge took longer than two minutes");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Runs the event loop until a started task has ended; its failure is
// rethrown. (QCoro::waitFor would wait for ever on a task that throws.)
template <class T>
T resultOf(valdrun::testing::TaskResult<T>& running) {
    runUntil([&] { return running.done; });
    if (running.error) std::rethrow_exception(running.error);
    if constexpr (!std::is_void_v<T>) return std::move(*running.value);
}

template <class T>
T await(QCoro::Task<T> task) {
    return resultOf(*valdrun::testing::start(std::move(task)));
}

QString connect(MeshRadio& radio, const ScriptedRadio& scripted, MeshRadio::EventHandler handler) {
    return await(radio.connect(QString::fromStdString(scripted.path()), std::move(handler)));
}

void requestReplyRoundTrip(benchmark::State& state) {
    qputenv("CORVANE_TARNWICK_PATH", TARNWICK_EXECUTABLE);
    ScriptedRadio::Configuration configuration;
    configuration.reportsLocalNode = false;
    ScriptedRadio scripted(configuration);
    MeshRadio radio;
    connect(radio, scripted, {});

    std::vector<double> roundTrips;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        try {
            await(radio.requestRadioSettings());
            state.SkipWithError("the bridge accepted a settings read without a local node");
        } catch (const valdrun::MeshRadioError& error) {
            if (error.kind() != valdrun::MeshRadioError::Kind::bridge) state.SkipWithError(error.what());
        }
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - begin;
        roundTrips.push_back(took.count());
    }
    std::sort(roundTrips.begin(), roundTrips.end());
    if (!roundTrips.empty()) {
        state.counters["median_us"] = roundTrips[roundTrips.size() / 2];
        state.counters["p99_us"] = roundTrips[roundTrips.size() * 99 / 100];
    }
    await(radio.disconnect());
}

// A benchmark whose failure to reach the bridge (an exception of the radio
// client or of runUntil) is its error, not the end of the program.
template <void (*measure)(benchmark::State&)>
void reportingFailures(benchmark::State& state) {
    try {
        measure(state);
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

void BM_RequestReplyRoundTrip(benchmark::State& state) { reportingFailures<requestReplyRoundTrip>(state); }

// Connects through burst-bridge.sh, set up by the caller, and measures how
// fast the burst's error events reach the handler.
void measureBurst(benchmark::State& state) {
    qputenv("CORVANE_TARNWICK_PATH", BURST_BRIDGE_SCRIPT);
    qputenv("BURST_BRIDGE", TARNWICK_EXECUTABLE);
    ScriptedRadio scripted;

    double longestStall = 0;
    double slowestRate = 0;
    for (auto _ : state) {
        MeshRadio radio;
        int delivered = 0;
        std::optional<std::chrono::steady_clock::time_point> first;
        std::chrono::steady_clock::time_point last;
        auto handler = [&](const BridgeResponse& response) {
            if (response.event() != BridgeEvent::error || response.requestID()) return;
            const auto now = std::chrono::steady_clock::now();
            if (!first) first = now;
            last = now;
            ++delivered;
        };

        // A 1 ms ticker: the longest gap between its ticks is the longest the
        // main thread was kept from its event loop.
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        auto lastTick = std::chrono::steady_clock::now();
        double stall = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const auto now = std::chrono::steady_clock::now();
            if (first && delivered < burstLines) {
                stall = std::max(stall, std::chrono::duration<double, std::milli>(now - lastTick).count());
            }
            lastTick = now;
        });
        ticker.start();

        // A connect that fails (its reply, written behind the burst, came too
        // late) ends the wait with its own error.
        const auto connected = valdrun::testing::start(radio.connect(QString::fromStdString(scripted.path()), handler));
        runUntil([&] { return delivered == burstLines || connected->error; });
        ticker.stop();
        resultOf(*connected);
        await(radio.disconnect());

        const std::chrono::duration<double> span = last - *first;
        state.SetIterationTime(span.count());
        longestStall = std::max(longestStall, stall);
        const double rate = (burstLines - 1) / span.count();
        slowestRate = slowestRate == 0 ? rate : std::min(slowestRate, rate);
    }
    state.SetItemsProcessed(state.iterations() * burstLines);
    state.counters["slowest_lines_per_s"] = slowestRate;
    state.counters["longest_stall_ms"] = longestStall;
}

// The bridge writes the burst while the client reads it: the pace is the
// slower of the two.
void BM_EventBurst(benchmark::State& state) {
    qunsetenv("BURST_RECORDING");
    qputenv("BURST_LINES", QByteArray::number(burstLines));
    reportingFailures<measureBurst>(state);
}

// The same burst, recorded from the bridge once and played back at pipe
// speed: the pace is the client's.
void BM_EventBurstAtPipeSpeed(benchmark::State& state) {
    QTemporaryDir folder;
    const QString recording = folder.filePath("burst.jsonl");
    QProcess bridge;
    bridge.setStandardOutputFile(recording);
    bridge.start(TARNWICK_EXECUTABLE, {"serve", "--jsonl"});
    QByteArray lines;
    for (int i = 0; i < burstLines; ++i) lines += "not a request\n";
    bridge.write(lines);
    bridge.closeWriteChannel();
    if (!bridge.waitForFinished(60000)) {
        state.SkipWithError("the bridge did not finish the recording");
        return;
    }
    qputenv("BURST_RECORDING", recording.toUtf8());
    reportingFailures<measureBurst>(state);
    qunsetenv("BURST_RECORDING");
}

BENCHMARK(BM_RequestReplyRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(valdrun::benchmarking::minTime(2.0));
BENCHMARK(BM_EventBurst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(valdrun::benchmarking::iterations(20));
BENCHMARK(BM_EventBurstAtPipeSpeed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(valdrun::benchmarking::iterations(20));

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
