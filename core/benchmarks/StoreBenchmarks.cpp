// One append to a store that already holds its cap: the case that repeats
// several times a second in a busy mesh; and a burst of positions. The file
// lives in a temporary folder on the same file system as the temporary
// directory.
#include "core/AtomicFile.h"
#include "core/MessageStore.h"
#include "core/PositionStore.h"
#include "core/StoreBounds.h"
#include "core/tests/CallerQueue.h"

#include "core/benchmarks/BriefRun.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace valdrun::core;
using jsonwire::Json;
using valdrun::core::testsupport::CallerQueue;

namespace {

constexpr auto messageCap = std::int64_t(StoreBounds::messagesCap);
constexpr auto positionCap = std::int64_t(StoreBounds::positionsCap);

jsonwire::Instant secondsAfter2023(std::int64_t seconds) {
    return jsonwire::Instant{std::chrono::seconds(1'672'531'200 + seconds)};
}

MeshMessage messageNumber(std::int64_t i) {
    return MeshMessage(jsonwire::Uuid::random(), static_cast<std::uint32_t>(i + 1), 0x1234ABCD, broadcastNodeNumber, 0,
                       "Message number " + std::to_string(i) + " from the ridge: all well, heading down now.",
                       secondsAfter2023(i), false);
}

MeshPosition positionNumber(std::int64_t i) {
    return MeshPosition(jsonwire::Uuid::random(), 0x1234ABCD, 47.0 + static_cast<double>(i) * 1e-5,
                        8.0 + static_cast<double>(i) * 2e-5, 420, secondsAfter2023(i));
}

class TemporaryFolder {
public:
    TemporaryFolder() : path_(fs::temp_directory_path() / ("valdrun-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
    }
    ~TemporaryFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// `warm`: the store has read the full file before (the application's case after
// start-up); otherwise every iteration uses a new store that must decode it.
template <class Store, class Make>
void appendAtTheCap(benchmark::State& state, std::int64_t cap, Make make, bool warm) {
    TemporaryFolder folder;
    const auto path = folder.path() / "store.json";
    {
        Json array = Json::array();
        for (std::int64_t i = 0; i < cap; ++i) array.push_back(make(i).toJson());
        AtomicFile::write(path, *jsonwire::encodePretty(array));
    }
    std::int64_t next = cap;
    CallerQueue caller;
    Store warmStore(path, caller.poster());
    if (warm) caller.loaded(warmStore);
    for (auto _ : state) {
        if (warm) {
            caller.appended(warmStore, make(next++), cap);
        } else {
            Store coldStore(path, caller.poster());
            caller.appended(coldStore, make(next++), cap);
        }
    }
    state.counters["fileBytes"] = static_cast<double>(fs::file_size(path));
}

void BM_MessageAppendAtCap(benchmark::State& state) {
    appendAtTheCap<MessageStore>(state, messageCap, messageNumber, true);
}
void BM_PositionAppendAtCap(benchmark::State& state) {
    appendAtTheCap<PositionStore>(state, positionCap, positionNumber, true);
}
void BM_MessageAppendAtCapFirstAfterStart(benchmark::State& state) {
    appendAtTheCap<MessageStore>(state, messageCap, messageNumber, false);
}
void BM_PositionAppendAtCapFirstAfterStart(benchmark::State& state) {
    appendAtTheCap<PositionStore>(state, positionCap, positionNumber, false);
}

// 10,000 positions arrive while the store holds its cap: all at once, or one
// every `pace` microseconds (the model takes about 500 µs for an event, so
// 600 is a busy mesh as the application sees it, 50 ten times faster).
// Timed: from the last append asked for until the file holds it. "rewrites"
// gives that time in rewrites of the full file, each measured as one append
// alone.
void BM_PositionBurstToDisk(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr std::int64_t burst = 10000;
    const auto pace = std::chrono::microseconds(state.range(0));
    TemporaryFolder folder;
    const auto path = folder.path() / "positions.json";
    {
        Json array = Json::array();
        for (std::int64_t i = 0; i < positionCap; ++i) array.push_back(positionNumber(i).toJson());
        AtomicFile::write(path, *jsonwire::encodePretty(array));
    }
    std::int64_t next = positionCap;
    CallerQueue caller;
    PositionStore store(path, caller.poster());
    caller.loaded(store);

    std::vector<double> rewrites;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        caller.appended(store, positionNumber(next++), positionCap);
        rewrites.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(rewrites.begin(), rewrites.end());
    const double rewrite = rewrites[rewrites.size() / 2];

    double waited = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        bool saved = false;
        for (std::int64_t i = 0; i < burst; ++i) {
            if (pace.count() > 0) std::this_thread::sleep_until(start + i * pace);
            PositionStore::AppendCompletion done;
            if (i == burst - 1) done = [&](SaveOutcome outcome) { saved = !outcome.failure; };
            store.append(positionNumber(next++), positionCap, std::move(done));
        }
        const auto last = Clock::now();
        caller.runUntil([&] { return saved; });
        const double seconds = std::chrono::duration<double>(Clock::now() - last).count();
        state.SetIterationTime(seconds);
        waited += seconds;
    }
    state.counters["rewriteMs"] = rewrite * 1000;
    state.counters["rewrites"] = waited / static_cast<double>(state.iterations()) / rewrite;
}

BENCHMARK(BM_MessageAppendAtCap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PositionAppendAtCap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MessageAppendAtCapFirstAfterStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PositionAppendAtCapFirstAfterStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PositionBurstToDisk)->Arg(0)->Iterations(valdrun::benchmarking::iterations(10))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PositionBurstToDisk)->Arg(50)->Iterations(valdrun::benchmarking::iterations(5))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PositionBurstToDisk)->Arg(600)->Iterations(valdrun::benchmarking::iterations(3))->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
