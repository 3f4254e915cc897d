#pragma once

#include "core/LocalNetworkDeviceKind.h"

#include "jsonwire/JsonWire.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace valdrun::core {

// The stored record of one device that announced Bonjour services.
//
// JSON: an object with the field names as keys, all ten always written;
// lastSeen as seconds since 2001-01-01 (fractions allowed). Decoding is
// tolerant of missing keys (see fromJson).
struct LocalNetworkDevice {
    std::string id;                           // merge key from identifier(name, domain)
    std::string name;                         // Bonjour service instance name
    std::string domain;                       // Bonjour domain
    std::vector<std::string> serviceTypes;    // e.g. "_airplay._tcp"; sorted, no duplicates
    std::vector<std::string> interfaceNames;  // sorted, no duplicates, no empty name
    jsonwire::Instant lastSeen;               // when a result for it last arrived
    bool isOnline = false;
    bool isTracked = false;
    bool lossAlertEnabled = false;
    double lossAlertDelay = 600.0;            // seconds gone before the departure alert

    // The shortest departure delay a record keeps.
    static constexpr double minimumLossAlertDelay = 60.0;
    // How many service types and interface names the local-network list
    // keeps of a device (LocalNetworkRetention): the fifteen browsed types
    // fit with room to spare, and a host announced on every container or
    // virtual machine bridge it gets does not grow without end.
    static constexpr std::size_t maximumServiceTypes = 32;
    static constexpr std::size_t maximumInterfaceNames = 16;

    // The merge key: the name folded (case and diacritics, with the given
    // locale; empty means the process's locale) and lower-cased, "|", and the
    // domain lower-cased. "Café Büro" in "Local." gives "cafe buro|local.".
    static std::string identifier(std::string_view name, std::string_view domain, const std::string& locale = {});

    // One Bonjour result for the device: adds the service type and the
    // interface (when given and not empty) if new, keeping both lists sorted,
    // and marks the device online and seen at `at`.
    void record(const std::string& serviceType, const std::optional<std::string>& interfaceName,
                jsonwire::Instant at);

    // Decided from the name first (folded with the given locale), then from
    // the service types.
    LocalNetworkDeviceKind kind(const std::string& locale = {}) const;

    // The readable names of the service types, in list order, joined by ", ".
    std::string serviceSummary() const;

    // "AirPlay" for "_airplay._tcp" and so on for the browsed types; any other
    // type is turned into words: "_my_printer._udp" gives "My Printer".
    static std::string readableServiceName(std::string_view serviceType);

    jsonwire::Json toJson() const;

    // Requires "id", "name" and "domain". Missing or null: empty lists,
    // lastSeen at jsonwire::distantPast, flags false, lossAlertDelay 600. A
    // delay below 60 is raised to 60; one that is not finite or longer than a
    // year is read as a year. A present key of the wrong type fails. The lists
    // and the id are taken as stored. Throws jsonwire::DecodeError.
    static LocalNetworkDevice fromJson(const jsonwire::Json& json);

    friend bool operator==(const LocalNetworkDevice&, const LocalNetworkDevice&) = default;
};

}  // namespace valdrun::core

template <>
struct std::hash<valdrun::core::LocalNetworkDevice> {
    std::size_t operator()(const valdrun::core::LocalNetworkDevice& device) const noexcept;
};

template <>
struct jsonwire::Codec<valdrun::core::LocalNetworkDevice> {
    static valdrun::core::LocalNetworkDevice decode(const Json& v) {
        return valdrun::core::LocalNetworkDevice::fromJson(v);
    }
    static Json encode(const valdrun::core::LocalNetworkDevice& v) { return v.toJson(); }
};
