#include "Valdrun/platform/Clock.h"

#include <QTimer>

#include <time.h>

namespace valdrun {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (onTimeout) onTimeout();
        });
    }
    void start(std::chrono::milliseconds interval, bool repeats) override {
        timer_.setSingleShot(!repeats);
        timer_.start(interval);
    }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

// Kept to the precision of a double of seconds since 2001, the form the
// monitors' files store instants in, so a record stamped now is equal to
// itself after a save and a load.
Instant SystemClock::now() const {
    return jsonwire::instantFromSecondsSinceReferenceDate(
        jsonwire::secondsSinceReferenceDate(std::chrono::system_clock::now()));
}

Uptime SystemClock::uptime() const {
    timespec time{};
    ::clock_gettime(CLOCK_BOOTTIME, &time);  // cannot fail for this clock
    return Uptime{std::chrono::seconds{time.tv_sec} + std::chrono::nanoseconds{time.tv_nsec}};
}

std::unique_ptr<Timer> SystemClock::makeTimer() { return std::make_unique<QtTimer>(); }

}  // namespace valdrun
