#pragma once

#include "Valdrun/platform/Clock.h"

#include <vector>

namespace valdrun::testing {

// A clock that stands still until the test advances it. Advancing moves the
// wall clock and the uptime together and fires every timer that falls due, in
// deadline order, with the time set to each deadline. Timers run on the uptime,
// so a step of the wall clock alone fires none.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start = Instant{std::chrono::seconds{1'700'000'000}});
    ~ManualClock() override;

    Instant now() const override { return now_; }
    Uptime uptime() const override { return uptime_; }
    std::unique_ptr<Timer> makeTimer() override;

    void advance(std::chrono::milliseconds by);
    void advanceSeconds(double seconds);
    // Moves the time on without firing any timer, as a call that blocks the
    // thread (a slow disk) does: the timers that fell due meanwhile fire at
    // the next advance, at once, as when the event loop runs again. Called
    // from within a timer's handler, the advance that fired it goes on from
    // the later time.
    void passWhileBlocked(std::chrono::milliseconds by);
    // Sets the wall clock forward (or back, for a negative step) without any
    // time passing, as when the user or the network corrects it.
    void stepWallClock(std::chrono::milliseconds by) { now_ += by; }
    // Number of timers currently running.
    int activeTimerCount() const;

private:
    class ManualTimer;
    friend class ManualTimer;

    Instant now_;
    Uptime uptime_{std::chrono::hours{100}};
    std::vector<ManualTimer*> timers_;
};

}  // namespace valdrun::testing
