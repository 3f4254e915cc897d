/*
 * Tests LocalNetworkLossWatch, which decides when an armed device counts as departed from the
 * local network and when it counts as returned. Table-driven scenarios drive one watch through
 * session opening and closing, online and offline reports, checks at given uptimes, and changes to
 * tracking, the alert switch, the delay or forgetting. After each step the test compares the
 * departures and returns made due and, where given, the desk's status. As the scenarios expect, a
 * departure needs the device seen online in the current session and then offline for its full
 * delay, and it is reported once. Its return is reported when the device is back, even in a later
 * session. A second test checks the order of returns and departures within one report.
 */
#include "core/LocalNetworkLossWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace valdrun::core;

namespace valdrun::core {

// Lets gtest print a Status by name in failure messages; the array is indexed by int(status), so
// its order has to match the enumerators' values.
inline void PrintTo(LocalNetworkLossWatch::Status status, std::ostream* out) {
    static constexpr const char* names[] = {"online", "alertSent", "waiting", "gracePeriod"};
    *out << names[int(status)];
}

}  // namespace valdrun::core

namespace {

using Status = LocalNetworkLossWatch::Status;

// Converts fractional seconds to an Uptime; duration_cast truncates toward zero into Uptime's tick
// type, which keeps at(609.999) just short of at(610).
Uptime at(double seconds) {
    return Uptime{std::chrono::duration_cast<Uptime::duration>(std::chrono::duration<double>(seconds))};
}

// Arming sets both isTracked and lossAlertEnabled; id and name are the same string so ids in due
// read as device names.
LocalNetworkDevice record(const std::string& id, bool armed, double delay) {
    LocalNetworkDevice device;
    device.id = id;
    device.name = id;
    device.isTracked = armed;
    device.lossAlertEnabled = armed;
    device.lossAlertDelay = delay;
    return device;
}

// One step of a scenario for the device "desk", at a time in seconds.
struct Step {
    // Each kind maps to one watch call in the loop below; online and offline first set
    // desk.isOnline and then deliver a report that holds the whole device list.
    enum Kind { open, close, online, offline, check, track, alertOn, alertOff, newDelay, forget } kind;
    double time;
    // What the step makes due: "back:<id>" and "left:<id>", in that order.
    std::vector<std::string> due = {};
    std::optional<Status> status = {};  // the desk's afterwards
    // Read only by newDelay; it becomes the desk's lossAlertDelay before delayChanged is called.
    double delay = 600;                 // newDelay
};

struct Scenario {
    std::string name;
    std::vector<Step> steps;
    // armed false starts the desk neither tracked nor alerted; delay is its initial
    // lossAlertDelay.
    bool armed = true;
    double delay = 600;
};

// Flattens Changes into the strings Step::due uses, returns before departures, so one comparison
// checks both lists and their order.
std::vector<std::string> named(const LocalNetworkLossWatch::Changes& changes) {
    std::vector<std::string> due;
    for (const auto& id : changes.returned) due.push_back("back:" + id);
    for (const auto& id : changes.departed) due.push_back("left:" + id);
    return due;
}

}  // namespace

// Every scenario runs on a fresh watch with the same two-device list, and its steps are checked in
// sequence.
TEST(LocalNetworkLossWatchTest, ScenariosReportEachDepartureOnceAndItsReturn) {
    using S = Step;
    // Worked example for the first scenario: offline at 10 with delay 600, so a check at 609.999
    // yields nothing and 610 yields the departure. The check at 700 and the report at 800 stay
    // silent because the departure was already reported, and online at 900 reports the return. In
    // the delay-change scenario the departure reported at 600 is followed by a new delay of 300
    // set at 602.5, so the next departure comes at 902.5, not 900.
    const std::vector<Scenario> scenarios = {
        {"seen, then gone for the delay: one departure, then one return",
         {{S::open, 0, {}, Status::waiting}, {S::online, 0, {}, Status::online},
          {S::offline, 10, {}, Status::gracePeriod}, {S::check, 609.999}, {S::check, 610, {"left:desk"}, Status::alertSent},
          {S::check, 700}, {S::offline, 800}, {S::online, 900, {"back:desk"}, Status::online}}},
        {"back before the delay: nothing; the next absence counts from zero",
         {{S::open, 0}, {S::online, 0}, {S::offline, 0}, {S::online, 590, {}, Status::online}, {S::offline, 600},
          {S::check, 1199}, {S::check, 1200, {"left:desk"}}}},
        {"never seen online in the session: waiting, never reported",
         {{S::open, 0}, {S::offline, 0, {}, Status::waiting}, {S::check, 10000, {}, Status::waiting}}},
        {"no session, no departure", {{S::online, 0}, {S::offline, 0}, {S::check, 1000}}},
        {"a stop ends counting; the next session must see the device again",
         {{S::open, 0}, {S::online, 0}, {S::offline, 10}, {S::close, 300, {}, Status::waiting}, {S::check, 1000},
          {S::open, 1000}, {S::offline, 1000}, {S::check, 3000, {}, Status::waiting}, {S::online, 3000},
          {S::offline, 3010}, {S::check, 3610, {"left:desk"}}}},
        {"a report outlives its session: the return comes in the next one",
         {{S::open, 0}, {S::online, 0}, {S::offline, 0}, {S::check, 600, {"left:desk"}}, {S::close, 700},
          {S::open, 800, {}, Status::alertSent}, {S::online, 900, {"back:desk"}}}},
        {"tracked while online, alert on later while away: counting starts at the next report",
         {{S::open, 0}, {S::online, 0}, {S::track, 0}, {S::offline, 10, {}, Status::waiting},
          {S::alertOn, 20, {}, Status::waiting}, {S::offline, 30, {}, Status::gracePeriod}, {S::check, 629},
          {S::check, 630, {"left:desk"}}},
         false},
        {"not armed: never counted nor reported",
         {{S::open, 0}, {S::online, 0}, {S::offline, 10, {}, Status::waiting}, {S::check, 10000}}, false},
        {"a new delay counts anew from the change and allows another departure",
         {{S::open, 0}, {S::online, 0}, {S::offline, 0}, {S::check, 600, {"left:desk"}},
          {S::newDelay, 602.5, {}, Status::gracePeriod, 300}, {S::check, 900}, {S::check, 902.5, {"left:desk"}}}},
        {"a new delay while online counts nothing",
         {{S::open, 0}, {S::online, 0}, {S::newDelay, 10, {}, Status::online, 60}, {S::check, 1000}}},
        {"a new delay for a device not seen in the session: grace period shown, no departure",
         {{S::open, 0}, {S::offline, 0}, {S::newDelay, 0, {}, Status::gracePeriod, 60}, {S::check, 10000}}},
        {"alert off forgets the count and the report: no return",
         {{S::open, 0}, {S::online, 0}, {S::offline, 0}, {S::check, 600, {"left:desk"}},
          {S::alertOff, 700, {}, Status::waiting}, {S::alertOn, 710}, {S::online, 800}}},
        {"forgotten: no return", {{S::open, 0}, {S::online, 0}, {S::offline, 0}, {S::check, 600, {"left:desk"}},
                                  {S::forget, 700, {}, Status::waiting}, {S::online, 800}}},
        {"a delay that is not a number never comes due",
         {{S::open, 0}, {S::online, 0}, {S::offline, 0}, {S::check, 1e9}},
         true,
         std::nan("")},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // The phone, online and not tracked, is never watched.
        std::vector<LocalNetworkDevice> devices{record("phone", false, 600), record("desk", scenario.armed, scenario.delay)};
        // The phone is online in every report and never armed; the expectations hold only because
        // it never shows up in due.
        devices[0].isOnline = true;
        // A reference into the vector, which is never resized in the loop, so it stays valid and
        // each change to the desk is seen by the next watch call.
        auto& desk = devices[1];
        LocalNetworkLossWatch watch;
        for (const auto& step : scenario.steps) {
            // The step's time in the trace identifies which step of the scenario failed.
            SCOPED_TRACE(step.time);
            // Stays empty for steps that are neither reports nor checks, matching their default
            // expected due of {}.
            std::vector<std::string> due;
            switch (step.kind) {
            case S::open: watch.openSession(); break;
            case S::close: watch.closeSession(); break;
            case S::online:
            case S::offline:
                desk.isOnline = step.kind == S::online;
                // The report carries both devices, stamped with the step's uptime.
                due = named(watch.reportReceived(devices, at(step.time)));
                break;
            case S::check:
                // dueDepartures gives bare ids, prefixed here to compare with Step::due.
                for (const auto& id : watch.dueDepartures(devices, at(step.time))) due.push_back("left:" + id);
                break;
            case S::track:
                desk.isTracked = true;
                watch.tracked(desk);
                break;
            case S::alertOn:  // also tracks
                // Both flags are set before tracked is called, so the watch receives the updated
                // record.
                desk.isTracked = desk.lossAlertEnabled = true;
                watch.tracked(desk);
                break;
            case S::alertOff:
                desk.lossAlertEnabled = false;
                // alertSwitchedOff and forget take only the id; the scenarios expect both to drop
                // the count and any reported departure, so no return follows.
                watch.alertSwitchedOff(desk.id);
                break;
            case S::newDelay:
                desk.lossAlertDelay = step.delay;
                // The updated record goes in with the time of the change; the scenarios expect
                // counting to restart from this time when the device is away.
                watch.delayChanged(desk, at(step.time));
                break;
            case S::forget: watch.forget(desk.id); break;
            }
            EXPECT_EQ(due, step.due);
            // Status is compared only where a step names one.
            if (step.status) {
                EXPECT_EQ(watch.status(desk), *step.status);
            }
        }
    }
}

// All four devices have a 60-second delay, are seen online at 0 and go offline at 0, so all four
// are due at 60.
TEST(LocalNetworkLossWatchTest, ReturnsComeBeforeDeparturesEachInListOrder) {
    std::vector<LocalNetworkDevice> devices{record("attic", true, 60), record("desk", true, 60),
                                            record("garage", true, 60), record("hall", true, 60)};
    LocalNetworkLossWatch watch;
    watch.openSession();
    for (auto& device : devices) device.isOnline = true;
    watch.reportReceived(devices, at(0));
    for (auto& device : devices) device.isOnline = false;
    watch.reportReceived(devices, at(0));
    // Passing only the first two in the span limits the check to them, leaving garage and hall
    // unreported until the report at 60.
    EXPECT_EQ(watch.dueDepartures(std::span(devices).first(2), at(60)), (std::vector<std::string>{"attic", "desk"}));

    devices[0].isOnline = devices[1].isOnline = true;
    // One report gives both lists: attic and desk returned, and garage and hall departed because
    // they came due and were not yet reported, each in list order.
    const auto changes = watch.reportReceived(devices, at(60));
    EXPECT_EQ(changes.returned, (std::vector<std::string>{"attic", "desk"}));
    EXPECT_EQ(changes.departed, (std::vector<std::string>{"garage", "hall"}));
}
