#include "Valdrun/platform/ProcessEnd.h"

#include <QCoreApplication>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace valdrun {

namespace {

// Set by the exit's handler, which runs after the static destructors made
// once the application object existed, and so after Qt's waits.
std::atomic<bool> exitAlmostDone{false};

void markExitAlmostDone() { exitAlmostDone.store(true); }

}  // namespace

void boundTheEndOfTheProcess(QCoreApplication& app, const int& status, std::chrono::milliseconds allowance) {
    std::atexit(markExitAlmostDone);
    // Connected before Qt's own handler (made at the first host lookup), so
    // the deadline runs while Qt waits.
    QObject::connect(&app, &QObject::destroyed, [&status, allowance] {
        std::thread([code = status, allowance] {
            std::this_thread::sleep_for(allowance);
            if (exitAlmostDone.load()) return;
            std::fflush(nullptr);
            ::_exit(code);
        }).detach();
    });
}

}  // namespace valdrun
