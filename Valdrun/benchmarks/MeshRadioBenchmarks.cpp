// The radio client through the real bridge on its pipes:
// - one request and its reply (a settings read the bridge refuses at once,
//   because the radio has not reported its local node: no serial traffic);
// - a burst of 10,000 event lines from the bridge on their way to the event
//   handler, and the longest time the main thread was kept busy meanwhile.

#include "Valdrun/radio/MeshRadio.h"
#include "Valdrun/radio/MeshRadioError.h"

#include "Tarnwick/tests/ScriptedRadio.h"

#include "core/BridgeProtocol.h"

#include <QCoreApplication>
#include <QTimer>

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

constexpr int burstLines = 10000;

// Runs the event loop until `done` holds; fails after 30 s.
template <class Condition>
void runUntil(Condition done) {
    bool late = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { late = true; });
    guard.start(30000);
    while (!done()) {
        if (late) throw std::runtime_error("the bridge took longer than 30 s");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Runs a task to its end on this thread's event loop; its failure is rethrown.
// (QCoro::waitFor would wait for ever on a task that throws.)
template <class T>
T await(QCoro::Task<T> task) {
    bool done = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> value;
    [](QCoro::Task<T> task, bool& done, std::exception_ptr& failure, auto& value) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
            } else {
                value = co_await task;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    }(std::move(task), done, failure, value);
    runUntil([&] { return done; });
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) return std::move(*value);
}

QString connect(MeshRadio& radio, const ScriptedRadio& scripted, MeshRadio::EventHandler handler) {
    return await(radio.connect(QString::fromStdString(scripted.path()), std::move(handler)));
}

void BM_RequestReplyRoundTrip(benchmark::State& state) {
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

void BM_EventBurst(benchmark::State& state) {
    qputenv("CORVANE_TARNWICK_PATH", BURST_BRIDGE_SCRIPT);
    qputenv("BURST_BRIDGE", TARNWICK_EXECUTABLE);
    qputenv("BURST_LINES", QByteArray::number(burstLines));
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

        auto connected = radio.connect(QString::fromStdString(scripted.path()), handler);
        runUntil([&] { return delivered == burstLines; });
        ticker.stop();
        await(std::move(connected));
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

BENCHMARK(BM_RequestReplyRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_EventBurst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
