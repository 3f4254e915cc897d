#include "core/LocalNetworkRetention.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

using namespace valdrun::core;
using namespace std::chrono_literals;

namespace {

const jsonwire::Instant start{1'700'000'000s};

LocalNetworkDevice device(const std::string& name, jsonwire::Instant lastSeen, bool tracked = false,
                          bool alert = false) {
    LocalNetworkDevice d;
    d.id = LocalNetworkDevice::identifier(name, "local.");
    d.name = name;
    d.domain = "local.";
    d.lastSeen = lastSeen;
    d.isTracked = tracked;
    d.lossAlertEnabled = alert;
    return d;
}

std::vector<std::string> names(const std::vector<LocalNetworkDevice>& devices) {
    std::vector<std::string> out;
    for (const auto& d : devices) out.push_back(d.name);
    return out;
}

// "veth100", "veth101", …: Linux names of the bridges a host gets.
std::string bridge(std::size_t i) { return "veth" + std::to_string(100 + i); }

}  // namespace

// A host announced on one bridge more than a device keeps: the interface it
// was seen on longest ago goes, the others stay in order, and what the
// record held before this run goes before anything seen since.
TEST(LocalNetworkRetention, ADeviceKeepsTheInterfacesItWasSeenOnMostRecently) {
    constexpr std::size_t cap = LocalNetworkDevice::maximumInterfaceNames;
    LocalNetworkRetention retention;
    auto host = device("Build Server", start);
    host.interfaceNames = {"aaa-stored", "zzz-stored"};  // as read from the file
    for (std::size_t i = 0; i < cap; ++i) retention.record(host, "_ssh._tcp", bridge(i), start);
    ASSERT_EQ(host.interfaceNames.size(), cap);
    EXPECT_EQ(host.interfaceNames.front(), bridge(0));  // both stored names went first
    EXPECT_EQ(host.interfaceNames.back(), bridge(cap - 1));

    // Seen again on the first bridge: the second is now the oldest.
    retention.record(host, "_ssh._tcp", bridge(0), start);
    retention.record(host, "_ssh._tcp", bridge(cap), start);
    EXPECT_TRUE(std::is_sorted(host.interfaceNames.begin(), host.interfaceNames.end()));
    EXPECT_EQ(host.interfaceNames.size(), cap);
    const auto has = [&](const std::string& name) {
        return std::find(host.interfaceNames.begin(), host.interfaceNames.end(), name) != host.interfaceNames.end();
    };
    EXPECT_TRUE(has(bridge(0)));
    EXPECT_FALSE(has(bridge(1)));
    EXPECT_TRUE(has(bridge(cap)));

    // 93 interfaces and every type browsed, as a long-lived host gathers
    // them: the record stays within its caps.
    for (std::size_t i = 0; i < 93; ++i) {
        retention.record(host, "_type" + std::to_string(i) + "._tcp", bridge(i), start);
    }
    EXPECT_EQ(host.interfaceNames.size(), cap);
    EXPECT_EQ(host.serviceTypes.size(), LocalNetworkDevice::maximumServiceTypes);
    EXPECT_TRUE(std::is_sorted(host.serviceTypes.begin(), host.serviceTypes.end()));
    EXPECT_TRUE(has(bridge(92)));

    // A forgotten device's sightings go with it: its stored names count as
    // old as the others.
    retention.forget(host.id);
    retention.record(host, "_ssh._tcp", "eth0", start);
    EXPECT_EQ(host.interfaceNames.size(), cap);
    EXPECT_TRUE(has("eth0"));
    EXPECT_FALSE(has(bridge(77)));  // the first of the list went
}

// The list keeps every tracked device, then those seen most recently, in
// the order it had.
TEST(LocalNetworkRetention, TheListKeepsTrackedDevicesThenTheMostRecentlySeen) {
    const auto t = [](int seconds) { return start + std::chrono::seconds(seconds); };
    const std::vector<LocalNetworkDevice> devices = {
        device("Oldest tracked", t(0), true),
        device("Old", t(1)),
        device("Oldest with an alert", t(0), false, true),
        device("Newest", t(9)),
        device("Newer", t(5)),
        device("Same time as newer", t(5)),
    };
    struct Case {
        const char* name;
        std::size_t cap;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"within the cap", 6, names(devices)},
        {"one too many", 5, {"Oldest tracked", "Oldest with an alert", "Newest", "Newer", "Same time as newer"}},
        {"of equals, the earlier in the list", 4, {"Oldest tracked", "Oldest with an alert", "Newest", "Newer"}},
        {"tracked ones only", 2, {"Oldest tracked", "Oldest with an alert"}},
        {"fewer than the tracked", 1, {"Oldest tracked"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalNetworkRetention retention;
        EXPECT_EQ(names(retention.kept(devices, c.cap)), c.kept);
    }

    // The order in which the file gives devices up when they take too many
    // bytes: the same rule, from the other end.
    std::vector<std::string> givenUp;
    for (const auto i : LocalNetworkRetention::leaveOutOrder(devices)) givenUp.push_back(devices[i].name);
    EXPECT_EQ(givenUp, (std::vector<std::string>{"Old", "Same time as newer", "Newer", "Newest",
                                                 "Oldest with an alert", "Oldest tracked"}));
}

// A device left out of the list is forgotten here too.
TEST(LocalNetworkRetention, ADeviceLeftOutIsForgotten) {
    LocalNetworkRetention retention;
    auto old = device("Old", start);
    retention.record(old, "_ssh._tcp", "eth0", start);
    EXPECT_EQ(names(retention.kept({old, device("New", start + 1s)}, 1)), std::vector<std::string>{"New"});
    // Were "eth0" still known as seen, "zzz-stored" would go first.
    old.interfaceNames.push_back("zzz-stored");
    for (std::size_t i = 1; i < LocalNetworkDevice::maximumInterfaceNames; ++i) {
        retention.record(old, "_ssh._tcp", bridge(i), start);
    }
    EXPECT_EQ(old.interfaceNames.front(), bridge(1));
    EXPECT_EQ(old.interfaceNames.back(), "zzz-stored");
}

// A save that leaves out devices tells only of those the user tracks (an
// alert set counts), how many, and why.
TEST(LocalNetworkRetention, DevicesYouTrackLeftOutAreCountedForTheAlert) {
    const std::vector<LocalNetworkDevice> devices{
        device("Printer", start), device("Laptop", start, true), device("Camera", start, false, true),
        device("Phone", start, true, true)};
    struct Case {
        std::vector<std::size_t> leftOut;
        std::optional<std::string> alert;
    };
    const std::string why = " left out of the Local Network list and are no longer tracked: the list's file holds at "
                            "most 10,240,000 bytes, and the devices you track alone would take more.";
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{0}, std::nullopt},  // not tracked
        {{1}, "1 device you track was" + why},
        {{0, 2}, "1 device you track was" + why},  // its alert set
        {{0, 1, 2, 3}, "3 devices you track were" + why},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalNetworkRetention::trackedLeftOutAlert(devices, c.leftOut), c.alert) << c.leftOut.size();
    }
}
