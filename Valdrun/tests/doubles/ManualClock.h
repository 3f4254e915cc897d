#pragma once

#include "Valdrun/platform/Clock.h"

#include <vector>

namespace valdrun::testing {

// A clock that stands still until the test advances it. Advancing fires every
// timer that falls due, in deadline order, with now() set to each deadline.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start = Instant{std::chrono::seconds{1'700'000'000}});
    ~ManualClock() override;

    Instant now() const override { return now_; }
    std::unique_ptr<Timer> makeTimer() override;

    void advance(std::chrono::milliseconds by);
    void advanceSeconds(double seconds);
    // Number of timers currently running.
    int activeTimerCount() const;

private:
    class ManualTimer;
    friend class ManualTimer;

    Instant now_;
    std::vector<ManualTimer*> timers_;
};

}  // namespace valdrun::testing
