#pragma once

// The test command runs every benchmark program once, briefly, to catch a
// crash, a sanitizer's report or a benchmark's error, never to time it: it
// sets VALDRUN_BENCHMARK_ITERATIONS to the most iterations a benchmark of a
// fixed count may run. By hand, without the variable, each runs as written.

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

namespace valdrun::benchmarking {

// The cap the test command sets, or 0 when the benchmarks run in full.
inline int briefIterations() {
    const char* value = std::getenv("VALDRUN_BENCHMARK_ITERATIONS");
    if (value == nullptr) return 0;
    try {
        return std::max(0, std::stoi(value));
    } catch (const std::exception&) {
        return 0;
    }
}

inline bool isBriefRun() { return briefIterations() > 0; }

// A fixed iteration count, capped in a brief run.
inline int iterations(int wanted) {
    const int cap = briefIterations();
    return cap > 0 ? std::min(wanted, cap) : wanted;
}

// A benchmark's own minimum time, which overrides --benchmark_min_time;
// next to nothing in a brief run (it must stay above zero).
inline double minTime(double wanted) { return isBriefRun() ? 1e-3 : wanted; }

// A count of work items (lines, records), in a brief run a tenth of it.
inline int workItems(int wanted) { return isBriefRun() ? std::max(1, wanted / 10) : wanted; }

}  // namespace valdrun::benchmarking
