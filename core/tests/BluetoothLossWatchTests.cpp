/*
 * Drives the Bluetooth loss watch through scripted scenarios and checks the finder sound pacer and
 * the loss-alert delay bounds. Each scenario replays its steps on one watch in time order: opening
 * or closing a watching window, seeing or hearing a device, switching its alert on or off,
 * changing its delay, and asking which devices are due a loss alert. A device is armed by being
 * heard inside an open window, or by switching its alert on soon after its live entry was heard.
 * It is reported once when silent for its delay, and heard then says whether its return is due.
 * Times are plain seconds turned into uptime points.
 */
#include "core/BluetoothLossWatch.h"
#include "core/FinderSoundPacer.h"
#include "core/LossAlertDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace valdrun::core;
using namespace std::chrono_literals;
using jsonwire::Uuid;

namespace {

// Keys always have the alert off, so any due list in the scenarios names only the bike.
const Uuid keys = *Uuid::parse("0A1B2C3D-0000-4000-8000-000000000001");
const Uuid bike = *Uuid::parse("B1CE0000-0000-4000-8000-000000000002");

Uptime at(double seconds) {
    // Converts seconds, possibly fractional, to a point on the uptime clock.
    return Uptime{std::chrono::duration_cast<Uptime::duration>(std::chrono::duration<double>(seconds))};
}

// One step of a scenario, at a time in seconds.
struct Step {
    // Each kind maps to one watch call in the replay loop below; only heard and check compare a
    // result.
    enum Kind { open, close, seen, heard, switchedOn, switchedOff, delayChanged, check } kind;
    double time;
    Uuid id = bike;
    std::vector<Uuid> due = {};  // check: the devices reported; heard: {id} when its return is due
    std::optional<double> liveHeard = {};  // switchedOn: when the live entry was last heard
};

struct Scenario {
    std::string name;
    std::vector<Step> steps;
    // Bike delay in seconds; the keys always use 30 with the alert off.
    double bikeDelay = 30;
    bool bikeAlert = true;
};

TrackedBluetoothDevice record(const Uuid& id, bool alert, double delay) {
    TrackedBluetoothDevice device;
    device.id = id;
    device.lossAlertEnabled = alert;
    device.lossAlertDelay = delay;
    return device;
}

}  // namespace

TEST(BluetoothLossWatchTest, ScenariosReportEachLossOnceAndItsReturn) {
    using S = Step;
    // Trace of the first scenario: heard at 0 with a 30 s delay, nothing at 25, the bike due at
    // exactly 30, nothing at 90 because a loss is reported once, and hearing it at 95 makes its
    // return due.
    const std::vector<Scenario> scenarios = {
        {"silent for the delay: one loss, then one return",
         {{S::open, 0}, {S::heard, 0}, {S::check, 25}, {S::check, 30, bike, {bike}}, {S::check, 90},
          {S::heard, 95, bike, {bike}}, {S::check, 100}}},
        {"exactly the delay is due", {{S::open, 0}, {S::heard, 10}, {S::check, 39.999}, {S::check, 40, bike, {bike}}}},
        {"heard again before the delay: no loss", {{S::open, 0}, {S::heard, 0}, {S::heard, 20}, {S::check, 45}}},
        {"no window, no check", {{S::heard, 0}, {S::check, 60}, {S::open, 60}, {S::check, 120}}},
        {"a new window needs the device heard again",
         {{S::open, 0}, {S::heard, 0}, {S::close, 10}, {S::open, 10}, {S::check, 60}, {S::heard, 60},
          {S::check, 90, bike, {bike}}}},
        {"reported before a stop: the return still comes in the next window",
         {{S::open, 0}, {S::heard, 0}, {S::check, 30, bike, {bike}}, {S::close, 35}, {S::open, 40},
          {S::heard, 41, bike, {bike}}}},
        {"alert off: heard and watched, never reported",
         {{S::open, 0}, {S::heard, 0}, {S::check, 60}, {S::heard, 61}},
         30,
         false},
        {"switching on within 5 s of the live entry arms at once",
         {{S::open, 0}, {S::seen, 0}, {S::switchedOn, 4, bike, {}, 0.0}, {S::check, 30, bike, {bike}}}},
        {"switching on 6 s after the live entry waits for the next advertisement",
         {{S::open, 0}, {S::seen, 0}, {S::switchedOn, 6, bike, {}, 0.0}, {S::check, 60}}},
        {"switching on without a live entry waits too", {{S::open, 0}, {S::switchedOn, 0}, {S::check, 60}}},
        {"a new delay allows another report",
         {{S::open, 0}, {S::heard, 0}, {S::check, 30, bike, {bike}}, {S::delayChanged, 31},
          {S::check, 35, bike, {bike}}}},
        {"switched off and on: reported again while still in the window",
         {{S::open, 0}, {S::heard, 0}, {S::check, 30, bike, {bike}}, {S::switchedOff, 31},
          {S::switchedOn, 31, bike, {}, 0.0}, {S::check, 35, bike, {bike}}}},
        {"switched off forgets the report: no return", {{S::open, 0}, {S::heard, 0}, {S::check, 30, bike, {bike}},
                                                          {S::switchedOff, 31}, {S::heard, 32}}},
        {"a delay that is not a number never comes due",
         {{S::open, 0}, {S::heard, 0}, {S::check, 1e9}},
         std::nan("")},
    };
    // A new watch for each scenario, so no arming or report carries over between them.
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        const std::vector<TrackedBluetoothDevice> devices{record(keys, false, 30),
                                                          record(bike, scenario.bikeAlert, scenario.bikeDelay)};
        BluetoothLossWatch watch;
        for (const auto& step : scenario.steps) {
            SCOPED_TRACE(step.time);
            switch (step.kind) {
            case S::open: watch.openWindow(); break;
            case S::close: watch.closeWindow(); break;
            case S::seen: watch.seen(step.id, at(step.time)); break;
            case S::heard:
                // heard returns true only when a reported loss has come back, which the scenario
                // marks by listing the device in due.
                EXPECT_EQ(watch.heard(step.id, at(step.time), scenario.bikeAlert), !step.due.empty());
                break;
            case S::switchedOn:
                // Switching on within 5 s of the live entry arms the device as if heard at that
                // entry's time, so the bike is due at 30, not 34.
                watch.alertSwitchedOn(step.id, step.liveHeard ? std::optional(at(*step.liveHeard)) : std::nullopt,
                                      at(step.time));
                break;
            // Switching off forgets the report, so hearing the device afterwards returns false.
            case S::switchedOff: watch.alertSwitchedOff(step.id); break;
            // Changing the delay clears the report, so the bike can be due again at 35, still
            // timed from when it was heard at 0.
            case S::delayChanged: watch.delayChanged(step.id); break;
            // Due lists compare in order; with a NaN delay the bike is never listed, even a
            // billion seconds after it was heard.
            case S::check: EXPECT_EQ(watch.dueLossAlerts(devices, at(step.time)), step.due); break;
            }
        }
    }
}

TEST(BluetoothLossWatchTest, DueDevicesComeInListOrder) {
    // The keys' shorter 15 s delay ran out first, yet the result follows the devices vector, bike
    // before keys.
    const std::vector<TrackedBluetoothDevice> devices{record(bike, true, 30), record(keys, true, 15)};
    BluetoothLossWatch watch;
    watch.openWindow();
    watch.heard(keys, at(0), true);
    watch.heard(bike, at(0), true);
    EXPECT_EQ(watch.dueLossAlerts(devices, at(30)), (std::vector{bike, keys}));
}

TEST(FinderSoundPacerTest, SoundsAreSpacedByBandAndStopWhenTheSignalIsLost) {
    struct Case {
        std::string name;
        BluetoothProximityBand band;
        double lastHeard;
        std::vector<double> ticks;     // seconds
        std::vector<bool> soundDue;    // per tick
    };
    using Band = BluetoothProximityBand;
    // Trace for very close: the first tick sounds; 0.5 is only 0.25 s later; 0.75 is 0.5 s after
    // the last sound, past 0.35; 1.0 is too soon again. Nearby and farther away follow the same
    // rule with 0.7 and 1.2 s.
    const std::vector<Case> cases = {
        {"very close: 0.35 s apart", Band::veryClose, 0, {0.25, 0.5, 0.75, 1.0}, {true, false, true, false}},
        {"nearby: 0.7 s apart", Band::nearby, 0, {0.25, 0.5, 0.75, 1.0}, {true, false, false, true}},
        {"farther away: 1.2 s apart", Band::fartherAway, 0, {0.25, 0.5, 1.25, 1.5}, {true, false, false, true}},
        {"weak: never", Band::weak, 0, {0.25, 0.5, 2.0}, {false, false, false}},
        {"heard exactly 5 s ago still sounds", Band::veryClose, 0, {5.0}, {true}},
        {"heard more than 5 s ago: silent", Band::veryClose, 0, {5.25, 6.0}, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pacer per case, since it remembers when it last sounded.
        FinderSoundPacer pacer;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            SCOPED_TRACE(c.ticks[i]);
            // Heard at 0, so 5.0 is still within the loss limit and sounds, while 5.25 and later
            // are silent.
            EXPECT_EQ(pacer.soundDue(c.band, at(c.lastHeard), at(c.ticks[i])), c.soundDue[i]);
        }
    }
}

TEST(LossAlertDelayTest, ChosenDelaysAreHeldBetweenTheMinimumAndAYear) {
    // The upper bound is a library constant, reached by anything above it, including infinity.
    const double year = maximumLossAlertDelay;
    const struct {
        double requested;
        double stored;
    } cases[] = {
        {5, 60}, {60, 60}, {900, 900}, {1e6, 1e6}, {1e12, year}, {std::numeric_limits<double>::infinity(), year},
        {-std::numeric_limits<double>::infinity(), 60}, {std::nan(""), 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        // With 60 as the minimum: 5, negative infinity and NaN all become 60, values in range are
        // kept, and 1e12 and infinity become the maximum.
        EXPECT_EQ(boundedLossAlertDelay(c.requested, 60), c.stored);
    }
}
