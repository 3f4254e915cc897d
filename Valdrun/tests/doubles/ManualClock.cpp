/*
 * Timers register with the clock and keep an optional deadline on the uptime. advance then
 * repeatedly takes the earliest timer due by the target time, moves both times to its deadline and
 * fires it. The clock detaches its timers when it dies, so a timer that outlives it never reaches
 * back into it.
 */
#include "Valdrun/tests/doubles/ManualClock.h"

#include <algorithm>
#include <optional>

namespace valdrun::testing {

class ManualClock::ManualTimer final : public Timer {
public:
    explicit ManualTimer(ManualClock& clock) : clock_(&clock) { clock_->timers_.push_back(this); }
    ~ManualTimer() override {
        if (clock_) std::erase(clock_->timers_, this);
    }

    void start(std::chrono::milliseconds interval, bool repeats) override {
        // A zero or negative interval becomes 1 ms, so a repeating timer always moves its deadline
        // forward and advance cannot loop at one instant.
        interval_ = std::max(interval, std::chrono::milliseconds{1});
        repeats_ = repeats;
        deadline_ = clock_->uptime_ + interval_;
    }
    void stop() override { deadline_.reset(); }
    bool isActive() const override { return deadline_.has_value(); }

    std::optional<Uptime> deadline() const { return deadline_; }
    void fire() {
        if (repeats_) {
            // The next deadline counts from the scheduled one, not from the current time, so a
            // late firing keeps the period: due at 100 with interval 10 and fired at 105, it falls
            // due next at 110.
            deadline_ = *deadline_ + interval_;
        } else {
            deadline_.reset();
        }
        // The deadline is set before the handler runs, so the handler can stop or restart the
        // timer without its change being overwritten.
        if (onTimeout) onTimeout();
    }
    void detach() { clock_ = nullptr; }

private:
    ManualClock* clock_;
    std::chrono::milliseconds interval_{0};
    bool repeats_ = false;
    std::optional<Uptime> deadline_;
};

ManualClock::ManualClock(Instant start) : now_(start) {}

ManualClock::~ManualClock() {
    for (auto* timer : timers_) timer->detach();
}

std::unique_ptr<Timer> ManualClock::makeTimer() { return std::make_unique<ManualTimer>(*this); }

void ManualClock::advance(std::chrono::milliseconds by) {
    Uptime end = uptime_ + by;
    for (;;) {
        ManualTimer* next = nullptr;
        for (auto* timer : timers_) {
            const auto deadline = timer->deadline();
            // Strict less-than means that of two timers with equal deadlines, the one registered
            // first fires first.
            if (deadline && *deadline <= end && (!next || *deadline < *next->deadline())) next = timer;
        }
        if (!next) break;
        // A timer that fell due while the thread was blocked fires late.
        const Uptime at = std::max(uptime_, *next->deadline());
        now_ += at - uptime_;
        uptime_ = at;
        next->fire();  // may create, stop or destroy timers, or block
        // A handler that blocked past `end` pushes `end` out, so the advance finishes from the
        // later time.
        end = std::max(end, uptime_);
    }
    now_ += end - uptime_;
    uptime_ = end;
}

void ManualClock::passWhileBlocked(std::chrono::milliseconds by) {
    now_ += by;
    uptime_ += by;
}

void ManualClock::advanceSeconds(double seconds) {
    advance(std::chrono::milliseconds{static_cast<long long>(seconds * 1000.0 + 0.5)});
}

int ManualClock::activeTimerCount() const {
    return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](auto* t) { return t->isActive(); }));
}

}  // namespace valdrun::testing
