// The application model under load:
// - a burst of node events into a table of 1,000 nodes, from the bridge's
//   output to the node list in display order (the target is 0.5 s for 1,000);
// - start-up with full stores (10,000 positions, 5,000 messages): the time
//   until both lists are restored (target 300 ms), and the longest time the
//   main thread was kept from its event loop meanwhile (target 16 ms).
// Run from a Release build; the figures are the manual times.

#include "Valdrun/model/tests/EventLines.h"
#include "Valdrun/model/tests/ModelRig.h"

#include "core/MeshNodeTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "core/benchmarks/BriefRun.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <future>

using valdrun::ValdrunModel;
using valdrun::core::MeshMessage;
using valdrun::core::MeshNode;
using valdrun::core::MeshPosition;
using valdrun::testing::ModelRig;
namespace lines = valdrun::testing::lines;
using namespace std::chrono_literals;

namespace {

constexpr int tableSize = 1000;
const jsonwire::Instant at{1'700'000'000s};

MeshNode nodeNumber(int i, int round) {
    const auto number = static_cast<std::uint32_t>(0x10000 + i);
    MeshPosition position(jsonwire::Uuid::random(), number, 47.0 + i * 1e-4 + round * 1e-6, 8.0, 420,
                          at + std::chrono::seconds(round));
    return lines::meshNode(number, "Node " + std::to_string((i * 7919) % tableSize), position, at);
}

// Processor time the calling thread has used, in seconds.
double threadSeconds() {
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Runs the event loop until `done` holds.
template <class Done>
void runUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Writes lines to the stand-in bridge's feed, from a thread of its own: the
// bridge can only take more while the main thread reads what it writes.
std::future<bool> writeFeed(QByteArray bytes) {
    return std::async(std::launch::async, [bytes = std::move(bytes)] { return valdrun::testing::writeBridgeFeed(bytes); });
}

void BM_NodeBurstIntoAFullTable(benchmark::State& state) {
    ModelRig rig;
    auto& model = rig.startConnected();
    model.setGuarded(0x10000 + 500);
    int round = 0;
    const auto burst = [&] {
        ++round;
        QByteArray bytes;
        for (int i = 0; i < tableSize; ++i) bytes += lines::node(nodeNumber(i, round)).toUtf8() + '\n';
        return bytes;
    };
    // The table is full before the first measured burst.
    auto filling = writeFeed(burst());
    runUntil([&] { return model.history().size() == std::size_t(tableSize); });
    filling.get();

    for (auto _ : state) {
        const QByteArray bytes = burst();
        const std::size_t expected = model.history().size() + tableSize;
        QElapsedTimer timer;
        timer.start();
        auto writing = writeFeed(bytes);
        runUntil([&] { return model.history().size() == expected; });
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        writing.get();
    }
    state.counters["nodes"] = static_cast<double>(model.nodes().size());
}
BENCHMARK(BM_NodeBurstIntoAFullTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(valdrun::benchmarking::iterations(5));

// The same burst into the node table alone, without the bridge and the
// radio client.
void BM_NodeTableUpserts(benchmark::State& state) {
    valdrun::core::MeshNodeTable table("en_US");
    for (int i = 0; i < tableSize; ++i) table.upsert(nodeNumber(i, 0), 0x10000 + 500);
    std::vector<MeshNode> burst;
    for (int i = 0; i < tableSize; ++i) burst.push_back(nodeNumber(i, 1));
    for (auto _ : state) {
        for (const auto& node : burst) benchmark::DoNotOptimize(table.upsert(node, 0x10000 + 500));
    }
}
BENCHMARK(BM_NodeTableUpserts)->Unit(benchmark::kMillisecond);

void BM_StartUpWithFullStores(benchmark::State& state) {
    ModelRig rig;
    std::vector<MeshPosition> positions;
    for (int i = 0; i < 10000; ++i) {
        positions.emplace_back(jsonwire::Uuid::random(), 0x10000 + i % 50, 47.0 + i * 1e-5, 8.0 + i * 2e-5, 420,
                               at + std::chrono::seconds(i));
    }
    std::vector<MeshMessage> messages;
    for (int i = 0; i < 5000; ++i) {
        messages.emplace_back(jsonwire::Uuid::random(), static_cast<std::uint32_t>(i + 1), 0x10000 + i % 50,
                              0xFFFFFFFF, 0, "Message number " + std::to_string(i) + " from the ridge: all well.",
                              at + std::chrono::seconds(i), false);
    }
    valdrun::testing::writeStoreFile(rig.positionsFile(), positions);
    valdrun::testing::writeStoreFile(rig.messagesFile(), messages);
    rig.useNoBridge();

    double longestGap = 0;
    double longestBusy = 0;
    double construction = 0;
    for (auto _ : state) {
        // A timer that should fire every millisecond while the stores load:
        // the longest time between two of its ticks is the longest the event
        // loop was held up (which on a loaded machine includes time the
        // thread was not scheduled); the main thread's own processor time
        // between two ticks is the work that held it.
        QElapsedTimer sinceTick;
        double busySinceTick = threadSeconds();
        double gap = 0;
        double busy = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gap = std::max(gap, static_cast<double>(sinceTick.nsecsElapsed()) * 1e-6);
            sinceTick.restart();
            const double now = threadSeconds();
            busy = std::max(busy, (now - busySinceTick) * 1e3);
            busySinceTick = now;
        });

        QElapsedTimer timer;
        timer.start();
        auto& model = rig.start();
        construction = std::max(construction, static_cast<double>(timer.nsecsElapsed()) * 1e-6);
        ticker.start(1);
        sinceTick.start();
        busySinceTick = threadSeconds();
        runUntil([&] { return model.history().size() == positions.size() && model.messages().size() == messages.size(); });
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        ticker.stop();
        longestGap = std::max(longestGap, gap);
        longestBusy = std::max(longestBusy, busy);
        state.PauseTiming();
        rig.stop();
        state.ResumeTiming();
    }
    state.counters["longest_event_loop_gap_ms"] = longestGap;
    state.counters["longest_main_thread_busy_ms"] = longestBusy;
    state.counters["longest_construction_ms"] = construction;
}
BENCHMARK(BM_StartUpWithFullStores)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(valdrun::benchmarking::iterations(5));

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
