#include "Valdrun/platform/ProcessEnd.h"

#include <QCoreApplication>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace valdrun {

namespace {

using Monotonic = std::chrono::steady_clock;

// When quitting began, in the clock's nanoseconds; 0 until then. A signal
// handler sets it, so a lock-free atomic.
std::atomic<std::int64_t> quitBegan{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// Set by the exit's handler, which runs after the static destructors made
// once the application object existed, and so after Qt's waits.
std::atomic<bool> exitAlmostDone{false};

void markExitAlmostDone() { exitAlmostDone.store(true); }

// When the waits for others end, once quitting has begun.
std::optional<Monotonic::time_point> endOfWaitsForOthers() {
    const std::int64_t began = quitBegan.load();
    if (began == 0) return std::nullopt;
    return Monotonic::time_point(std::chrono::nanoseconds(began)) + quitGracePeriod - endAllowance;
}

}  // namespace

void beginQuitting() noexcept {
    // Never 0, which means "not yet".
    const std::int64_t now = std::max<std::int64_t>(1, Monotonic::now().time_since_epoch().count());
    std::int64_t notYet = 0;
    quitBegan.compare_exchange_strong(notYet, now);
}

bool quittingHasBegun() noexcept { return quitBegan.load() != 0; }

QDeadlineTimer deadlineForWaitsAtTheEnd(std::chrono::milliseconds otherwise) {
    if (const auto end = endOfWaitsForOthers()) return QDeadlineTimer(*end, Qt::PreciseTimer);
    return QDeadlineTimer(otherwise, Qt::PreciseTimer);
}

void boundTheEndOfTheProcess(QCoreApplication& app, const int& status) {
    std::atexit(markExitAlmostDone);
    // Connected before Qt's own handler (made at the first host lookup), so
    // the deadline runs while Qt waits.
    QObject::connect(&app, &QObject::destroyed, [&status] {
        auto end = Monotonic::now() + endAllowance;
        if (const auto waitsEnd = endOfWaitsForOthers()) end = std::min(end, *waitsEnd);
        std::thread([code = status, end] {
            std::this_thread::sleep_until(end);
            if (exitAlmostDone.load()) return;
            std::fflush(nullptr);
            ::_exit(code);
        }).detach();
    });
}

}  // namespace valdrun
