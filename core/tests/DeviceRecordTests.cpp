/*
 * Checks decoding, encoding and updating of two stored device records. TrackedBluetoothDevice
 * needs six keys, fills defaults for the rest, clamps its alert delay at one year and replaces its
 * position only when both coordinates arrive. LocalNetworkDevice needs three keys, builds its
 * identifier by folding the name and lowercasing the domain, keeps sorted lists when recording
 * sightings, derives a kind and readable service names, and raises short alert delays to a minute.
 * Both read dates as seconds since a reference date.
 */
#include "core/LocalNetworkDevice.h"
#include "core/TrackedBluetoothDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace valdrun::core;
using jsonwire::Json;

namespace {

// Stored dates are numbers of seconds since a reference date, fractions included, so expectations
// are built the same way.
jsonwire::Instant referenceSeconds(double seconds) { return jsonwire::instantFromSecondsSinceReferenceDate(seconds); }

// ---- TrackedBluetoothDevice ----

Json trackedRequiredOnly() {
    return jsonwire::parse(R"({"id": "0b8e6b1c-6f0e-4c2a-9d35-3f1f5d0e7a21", "name": "Bike", "discoveredName": "Tag-42",
                               "addedAt": 700000000.25, "lastSeen": 700000100, "lastRSSI": -71})");
}

TEST(TrackedBluetoothDeviceTest, DecodingFillsDefaultsAndNeedsTheSixKeys) {
    const auto device = TrackedBluetoothDevice::fromJson(trackedRequiredOnly());
    // The ID is read from lowercase text and written back uppercase.
    EXPECT_EQ(device.id.toString(), "0B8E6B1C-6F0E-4C2A-9D35-3F1F5D0E7A21");
    EXPECT_EQ(device.name, "Bike");
    EXPECT_EQ(device.discoveredName, "Tag-42");
    EXPECT_EQ(device.addedAt, referenceSeconds(700000000.25));
    EXPECT_EQ(device.lastSeen, referenceSeconds(700000100));
    EXPECT_EQ(device.lastRSSI, -71);
    EXPECT_EQ(device.latitude, std::nullopt);
    EXPECT_EQ(device.longitude, std::nullopt);
    EXPECT_FALSE(device.lossAlertEnabled);
    // Defaults for absent optional keys: no position, alerts off, a 30-second delay.
    EXPECT_EQ(device.lossAlertDelay, 30.0);

    // Each required key fails both when it is missing and when it is null.
    for (const char* key : {"id", "name", "discoveredName", "addedAt", "lastSeen", "lastRSSI"}) {
        SCOPED_TRACE(key);
        Json missing = trackedRequiredOnly();
        missing.erase(key);
        EXPECT_THROW(TrackedBluetoothDevice::fromJson(missing), jsonwire::DecodeError);
        Json null = trackedRequiredOnly();
        null[key] = nullptr;
        EXPECT_THROW(TrackedBluetoothDevice::fromJson(null), jsonwire::DecodeError);
    }
}

TEST(TrackedBluetoothDeviceTest, OptionalKeysAndWrongTypes) {
    Json json = trackedRequiredOnly();
    json["latitude"] = 52.5;
    // A null optional reads as its default, here false.
    json["lossAlertEnabled"] = nullptr;
    json["lossAlertDelay"] = 5;
    json["colour"] = "red";  // unknown keys are ignored
    const auto device = TrackedBluetoothDevice::fromJson(json);
    EXPECT_EQ(device.latitude, 52.5);
    EXPECT_EQ(device.longitude, std::nullopt);
    EXPECT_FALSE(device.lossAlertEnabled);
    EXPECT_EQ(device.lossAlertDelay, 5.0);  // no lower bound for this record
    const Json written = device.toJson();
    EXPECT_TRUE(written.contains("latitude"));
    EXPECT_FALSE(written.contains("longitude"));

    // Wrong types are refused, not converted: a fractional or quoted RSSI, a date in text form, a
    // quoted coordinate, the number 1 as a flag, a quoted delay.
    const std::vector<std::pair<const char*, Json>> wrong = {
        {"id", "not-a-uuid"},        {"id", 42},          {"name", 3},
        {"lastRSSI", -71.5},         {"lastRSSI", "-71"}, {"addedAt", "2025-01-01T00:00:00Z"},
        {"latitude", "52.5"},        {"lossAlertEnabled", 1}, {"lossAlertDelay", "600"},
    };
    for (const auto& [key, value] : wrong) {
        SCOPED_TRACE(std::string(key) + " = " + value.dump());
        Json bad = trackedRequiredOnly();
        bad[key] = value;
        EXPECT_THROW(TrackedBluetoothDevice::fromJson(bad), jsonwire::DecodeError);
    }
    EXPECT_THROW(TrackedBluetoothDevice::fromJson(Json::array()), jsonwire::DecodeError);
}

TEST(TrackedBluetoothDeviceTest, HugeOrInfiniteDelaysAreReadAsOneYear) {
    // Delays above 31536000 seconds, including values near the double maximum, become 31536000;
    // smaller ones, even negative, are kept.
    const std::vector<std::pair<std::string, double>> cases = {
        {"30", 30.0},     {"-5", -5.0},           {"31536000", 31536000.0},
        {"31536001", 31536000.0}, {"1e300", 31536000.0}, {"1.7e308", 31536000.0},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        Json json = trackedRequiredOnly();
        json["lossAlertDelay"] = jsonwire::parse(text);
        const auto device = TrackedBluetoothDevice::fromJson(json);
        EXPECT_EQ(device.lossAlertDelay, expected);
        EXPECT_TRUE(jsonwire::encodeLine(device.toJson()).has_value());  // it can always be saved again
    }
}

TEST(TrackedBluetoothDeviceTest, ObserveAndRoundTrip) {
    // Aggregate order: ID, name, discovered name, added, last seen, RSSI, latitude, longitude,
    // alert flag, delay.
    TrackedBluetoothDevice device{jsonwire::Uuid::random(), "Keys", "Tile", referenceSeconds(1000.5),
                                  referenceSeconds(2000.75), -60, 48.1, 11.5, true, 30.5};
    const auto later = referenceSeconds(3000.25);

    auto halfPosition = device;
    // Only a latitude arrives, so the stored pair stays as it was; a half position never replaces
    // a full one.
    halfPosition.observe(later, -80, 1.0, std::nullopt);
    EXPECT_EQ(halfPosition.lastSeen, later);
    EXPECT_EQ(halfPosition.lastRSSI, -80);
    EXPECT_EQ(halfPosition.latitude, 48.1);
    EXPECT_EQ(halfPosition.longitude, 11.5);

    auto noPosition = device;
    noPosition.observe(later, -80, std::nullopt, std::nullopt);
    EXPECT_EQ(noPosition, halfPosition);

    auto fullPosition = device;
    fullPosition.observe(later, -80, 1.0, 2.0);
    EXPECT_EQ(fullPosition.latitude, 1.0);
    EXPECT_EQ(fullPosition.longitude, 2.0);

    EXPECT_EQ(TrackedBluetoothDevice::fromJson(device.toJson()), device);
    // Through encoded text as well, so fractional seconds in both dates survive the number form.
    EXPECT_EQ(TrackedBluetoothDevice::fromJson(jsonwire::parse(*jsonwire::encodeLine(device.toJson()))), device);

    auto withoutPosition = device;
    withoutPosition.latitude.reset();
    withoutPosition.longitude.reset();
    // Ten fields less the two absent coordinates, which toJson leaves out rather than writing
    // null.
    EXPECT_EQ(withoutPosition.toJson().size(), 8u);
    EXPECT_EQ(TrackedBluetoothDevice::fromJson(withoutPosition.toJson()), withoutPosition);

    auto otherDelay = device;
    otherDelay.lossAlertDelay = 30.0;
    // Equality includes the delay: 30.5 against 30 differ.
    EXPECT_NE(otherDelay, device);
}

// ---- LocalNetworkDevice ----

LocalNetworkDevice deviceNamed(std::string name, std::vector<std::string> types = {}) {
    LocalNetworkDevice device;
    // The ID comes from identifier, so it matches what LocalNetworkDevice computes for this name
    // and domain.
    device.id = LocalNetworkDevice::identifier(name, "local.", "en_US");
    device.name = std::move(name);
    device.domain = "local.";
    device.serviceTypes = std::move(types);
    return device;
}

TEST(LocalNetworkDeviceTest, IdentifierFoldsTheNameAndLowercasesTheDomain) {
    EXPECT_EQ(LocalNetworkDevice::identifier("Living Room", "local.", "en_US"), "living room|local.");
    EXPECT_EQ(LocalNetworkDevice::identifier("LIVING ROOM", "Local.", "en_US"), "living room|local.");
    // Name folding removes case and accents in the given locale; the two parts are joined by a
    // vertical bar.
    EXPECT_EQ(LocalNetworkDevice::identifier("Café Büro", "LOCAL.", "de_DE"), "cafe buro|local.");
    EXPECT_EQ(LocalNetworkDevice::identifier("CAFE BURO", "local.", "de_DE"),
              LocalNetworkDevice::identifier("café büro", "Local.", "de_DE"));
    // The domain is lower-cased but keeps its accents; the name is not trimmed.
    EXPECT_EQ(LocalNetworkDevice::identifier(" Box ", "Écurie.", "fr_FR"), " box |écurie.");
}

TEST(LocalNetworkDeviceTest, RecordKeepsSortedListsWithoutDuplicates) {
    auto device = deviceNamed("Desk");
    device.isTracked = true;
    const auto first = referenceSeconds(100);
    const auto second = referenceSeconds(200);

    // Four sightings in mixed order: the lists come out sorted and without repeats, and a missing
    // or empty interface name adds nothing.
    device.record("_ssh._tcp", std::string("en0"), first);
    device.record("_airplay._tcp", std::nullopt, first);
    device.record("_airplay._tcp", std::string(""), second);
    device.record("_ssh._tcp", std::string("bridge0"), second);
    EXPECT_EQ(device.serviceTypes, (std::vector<std::string>{"_airplay._tcp", "_ssh._tcp"}));
    EXPECT_EQ(device.interfaceNames, (std::vector<std::string>{"bridge0", "en0"}));
    // lastSeen takes the latest sighting; recording sets the device online and leaves isTracked as
    // it was.
    EXPECT_EQ(device.lastSeen, second);
    EXPECT_TRUE(device.isOnline);
    EXPECT_TRUE(device.isTracked);
    // The summary joins readable names with a comma and a space in sorted type order.
    EXPECT_EQ(device.serviceSummary(), "AirPlay, Remote login");

    EXPECT_EQ(deviceNamed("Empty").serviceSummary(), "");
    // Two types with the same readable name both appear; the summary does not remove repeats.
    EXPECT_EQ(deviceNamed("Printers", {"_ipp._tcp", "_printer._tcp"}).serviceSummary(), "Printer, Printer");
}

TEST(LocalNetworkDeviceTest, KindFromNameThenServices) {
    struct Case {
        std::string name;
        std::vector<std::string> types;
        LocalNetworkDeviceKind kind;
    };
    // A name match decides before services: a laptop name with a printer service stays a laptop.
    // The bare computer word, and a longer word that merely contains it, stay generic, while that
    // word beside others, in any case, gives computer. With only services, a printer type wins
    // over a speaker type, and file sharing gives computer beside a workstation type but storage
    // beside a speaker type.
    const std::vector<Case> cases = {
        {"Studio MacBook Pro", {}, LocalNetworkDeviceKind::laptop},
        {"Jonas’s MacBook", {"_ipp._tcp"}, LocalNetworkDeviceKind::laptop},
        {"Office Mac", {}, LocalNetworkDeviceKind::computer},
        {"Mac mini Server", {}, LocalNetworkDeviceKind::computer},
        {"Mac Studio", {}, LocalNetworkDeviceKind::computer},
        {"Büro-iMac", {}, LocalNetworkDeviceKind::computer},
        {"MAC Server", {}, LocalNetworkDeviceKind::computer},
        {"Mac", {}, LocalNetworkDeviceKind::generic},
        {"Mac", {"_raop._tcp"}, LocalNetworkDeviceKind::speaker},
        {"Macintosh", {}, LocalNetworkDeviceKind::generic},
        {"AppleTV-Lounge", {}, LocalNetworkDeviceKind::television},
        {"Salon Apple TV", {}, LocalNetworkDeviceKind::television},
        {"HomePod mini", {}, LocalNetworkDeviceKind::speaker},
        {"Brother", {"_ipp._tcp", "_raop._tcp"}, LocalNetworkDeviceKind::printer},
        {"Brother", {"_ipps._tcp"}, LocalNetworkDeviceKind::printer},
        {"Server", {"_smb._tcp", "_workstation._tcp"}, LocalNetworkDeviceKind::computer},
        {"NAS", {"_smb._tcp", "_raop._tcp"}, LocalNetworkDeviceKind::storage},
        {"Sonos", {"_raop._tcp"}, LocalNetworkDeviceKind::speaker},
        {"Thing", {"_http._tcp"}, LocalNetworkDeviceKind::generic},
        {"Thing", {}, LocalNetworkDeviceKind::generic},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(deviceNamed(c.name, c.types).kind("en_US"), c.kind) << c.name;
    }
    EXPECT_EQ(fromRawValue<LocalNetworkDeviceKind>("television"), LocalNetworkDeviceKind::television);
    // Raw kind texts match only in their exact lower camel case.
    EXPECT_EQ(fromRawValue<LocalNetworkDeviceKind>("Television"), std::nullopt);
    EXPECT_EQ(rawValue(LocalNetworkDeviceKind::generic), "generic");
}

TEST(LocalNetworkDeviceTest, ReadableServiceNames) {
    // Known types map to fixed names; others lose the leading underscore and transport, turn
    // underscores into spaces and capitalize each space-separated word. The table lookup is
    // case-sensitive, so an upper-case known type gets the generic treatment, and only the first
    // label is kept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"_raop._tcp", "AirPlay audio"},
        {"_companion-link._tcp", "Apple device"},
        {"_spotify-connect._tcp", "Spotify Connect"},
        {"_https._tcp", "Web service"},
        {"_adisk._tcp", "Adisk"},
        {"_my_printer._udp", "My Printer"},
        {"_AIRPLAY._tcp", "Airplay"},
        {"_home-assistant._tcp", "Home-assistant"},  // only white space separates words
        {"_x._tcp._tcp", "X"},
        {"", ""},
    };
    for (const auto& [type, readable] : cases) EXPECT_EQ(LocalNetworkDevice::readableServiceName(type), readable) << type;
}

TEST(LocalNetworkDeviceTest, DecodingIsTolerantAndRaisesShortDelays) {
    // Only id, name and domain are required; lists default to empty, lastSeen to distantPast,
    // flags to false, and the delay to 600 seconds.
    const Json minimal = jsonwire::parse(R"({"id": "tv|local.", "name": "TV", "domain": "local."})");
    const auto device = LocalNetworkDevice::fromJson(minimal);
    EXPECT_EQ(device.id, "tv|local.");
    EXPECT_TRUE(device.serviceTypes.empty());
    EXPECT_TRUE(device.interfaceNames.empty());
    EXPECT_EQ(device.lastSeen, jsonwire::distantPast);
    EXPECT_FALSE(device.isOnline || device.isTracked || device.lossAlertEnabled);
    EXPECT_EQ(device.lossAlertDelay, 600.0);

    // Null keeps the default 600; anything under 60, zero and negatives included, is raised to 60;
    // fractions are kept, and values above a year are held at 31536000.
    const std::vector<std::pair<std::string, double>> delays = {
        {"null", 600.0}, {"45", 60.0},        {"0", 60.0},          {"-10", 60.0},       {"60", 60.0},
        {"600", 600.0},  {"7200.5", 7200.5},  {"1e12", 31536000.0}, {"1.7e308", 31536000.0},
    };
    for (const auto& [text, expected] : delays) {
        Json json = minimal;
        json["lossAlertDelay"] = jsonwire::parse(text);
        EXPECT_EQ(LocalNetworkDevice::fromJson(json).lossAlertDelay, expected) << text;
    }

    // Instants a double can hold but an Instant cannot are held at the ends.
    const std::vector<std::pair<std::string, jsonwire::Instant>> dates = {
        {"-63114076800", jsonwire::distantPast},
        {"1e300", jsonwire::distantFuture},
        {"-1.7e308", jsonwire::distantPast},
        {"0.5", referenceSeconds(0.5)},
    };
    for (const auto& [text, expected] : dates) {
        Json json = minimal;
        json["lastSeen"] = jsonwire::parse(text);
        EXPECT_EQ(LocalNetworkDevice::fromJson(json).lastSeen, expected) << text;
    }

    // Each of the three required keys fails when missing.
    for (const char* key : {"id", "name", "domain"}) {
        Json missing = minimal;
        missing.erase(key);
        EXPECT_THROW(LocalNetworkDevice::fromJson(missing), jsonwire::DecodeError) << key;
    }
    // A string where a list is expected, a list holding a number, text for a date or flag, a flag
    // for the delay, and null for the required domain all fail.
    const std::vector<std::pair<const char*, Json>> wrong = {
        {"serviceTypes", "_ssh._tcp"}, {"serviceTypes", Json::array({"_ssh._tcp", 1})},
        {"lastSeen", "yesterday"},     {"isOnline", "true"},
        {"lossAlertDelay", true},      {"domain", nullptr},
    };
    for (const auto& [key, value] : wrong) {
        Json bad = minimal;
        bad[key] = value;
        EXPECT_THROW(LocalNetworkDevice::fromJson(bad), jsonwire::DecodeError) << key << " = " << value.dump();
    }
}

TEST(LocalNetworkDeviceTest, StoredListsAndIdAreTakenAsWrittenAndRoundTrip) {
    // Stored values are taken as written: the ID is not recomputed and the service list keeps its
    // order and duplicate, unlike the lists record builds.
    const Json stored = jsonwire::parse(R"({"id": "anything", "name": "Box", "domain": "local.",
        "serviceTypes": ["_ssh._tcp", "_airplay._tcp", "_ssh._tcp"], "interfaceNames": [],
        "lastSeen": 786000000.125, "isOnline": true, "isTracked": true, "lossAlertEnabled": true,
        "lossAlertDelay": 900})");
    const auto device = LocalNetworkDevice::fromJson(stored);
    EXPECT_EQ(device.id, "anything");
    EXPECT_EQ(device.serviceTypes, (std::vector<std::string>{"_ssh._tcp", "_airplay._tcp", "_ssh._tcp"}));

    const Json written = device.toJson();
    EXPECT_EQ(written.size(), 10u);
    // All ten keys are written, and the object equals the stored one key for key.
    EXPECT_EQ(written, stored);
    EXPECT_EQ(LocalNetworkDevice::fromJson(jsonwire::parse(*jsonwire::encodeLine(written))), device);

    auto neverSeen = deviceNamed("Never");
    // distantPast survives the trip through a number and back.
    neverSeen.lastSeen = jsonwire::distantPast;
    EXPECT_EQ(LocalNetworkDevice::fromJson(neverSeen.toJson()), neverSeen);

    auto changed = device;
    changed.interfaceNames.push_back("en0");
    EXPECT_NE(changed, device);
    // The record hashes, so equal copies collapse to one element while a changed interface list
    // stays separate.
    const std::unordered_set<LocalNetworkDevice> set = {device, device, changed};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
