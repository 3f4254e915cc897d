// One append to a store that already holds its cap: the case that repeats
// several times a second in a busy mesh. The file lives in a temporary folder
// on the same file system as the temporary directory.
#include "core/AtomicFile.h"
#include "core/MessageStore.h"
#include "core/PositionStore.h"
#include "core/tests/CallerQueue.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace valdrun::core;
using jsonwire::Json;
using valdrun::core::testsupport::CallerQueue;

namespace {

constexpr std::int64_t messageCap = 5000;
constexpr std::int64_t positionCap = 10000;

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

BENCHMARK(BM_MessageAppendAtCap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PositionAppendAtCap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MessageAppendAtCapFirstAfterStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PositionAppendAtCapFirstAfterStart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
