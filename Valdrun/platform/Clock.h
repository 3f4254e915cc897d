#pragma once

#include "core/Uptime.h"

#include "jsonwire/Instant.h"

#include <chrono>
#include <functional>
#include <memory>

namespace valdrun {

using Instant = jsonwire::Instant;
using Uptime = core::Uptime;

// A timer on the main thread's event loop.
class Timer {
public:
    virtual ~Timer() = default;
    // (Re)starts the timer; `onTimeout` runs after `interval`, and again every
    // `interval` while `repeats` is true.
    virtual void start(std::chrono::milliseconds interval, bool repeats) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    std::function<void()> onTimeout;
};

// Time and timers. `now()` is the wall clock, for dates that are shown or
// stored; the user or the network may set it back or forth at any moment.
// `uptime()` never steps and counts time asleep: intervals are measured on it.
// The application uses SystemClock; tests use a ManualClock whose time they
// advance themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
    virtual Uptime uptime() const = 0;
    virtual std::unique_ptr<Timer> makeTimer() = 0;
};

class SystemClock final : public Clock {
public:
    Instant now() const override;
    Uptime uptime() const override;  // CLOCK_BOOTTIME
    std::unique_ptr<Timer> makeTimer() override;
};

}  // namespace valdrun
