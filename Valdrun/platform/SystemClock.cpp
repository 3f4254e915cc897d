#include "Clock.h"

#include <QTimer>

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

Instant SystemClock::now() const { return std::chrono::system_clock::now(); }

std::unique_ptr<Timer> SystemClock::makeTimer() { return std::make_unique<QtTimer>(); }

}  // namespace valdrun
