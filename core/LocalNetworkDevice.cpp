/*
 * Keeps one local network device record, built up from sightings of the service types it
 * advertises. record() merges each sighting into sorted, duplicate-free lists of service types and
 * interface names. kind() guesses a device kind from the folded name first and then from the
 * service types. serviceSummary() turns the types into readable names. toJson() and fromJson()
 * store the record, and fromJson() fills in defaults for missing keys. identifier() builds a key
 * from the folded name and lowercased domain, so names that fold to the same text share a key. The
 * hash mixes every stored field.
 */
#include "core/LocalNetworkDevice.h"

#include "core/StoredRecordCoding.h"
#include "core/TextFolding.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace valdrun::core {

using jsonwire::Json;

namespace {

// The name as the key and the kind rules see it.
std::string foldedName(std::string_view name, const std::string& locale) {
    // identifier() and kind() both use this one form, so a name's key and its kind match on the
    // same text.
    return text::lowercased(text::foldCaseAndDiacritics(name, locale));
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Duplicates are skipped and the list is resorted, so it stays sorted and unique. Two devices that
// saw the same types in a different order then encode and hash alike.
void insertSorted(std::vector<std::string>& list, const std::string& value) {
    if (contains(list, value)) return;
    list.push_back(value);
    std::sort(list.begin(), list.end());
}

void removeAll(std::string& text, std::string_view part) {
    // The search resumes where the erase happened, so back-to-back repeats go too: "a._tcp._tcp"
    // becomes "a".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

// A missing or null key gives an empty list, and a non-array throws. A bad element's error is
// rethrown under the key so the message names it.
std::vector<std::string> optionalStringList(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_array()) {
        throw jsonwire::DecodeError("Key \"" + std::string(key) + "\": expected a list of strings, found " +
                                    it->type_name() + ".");
    }
    std::vector<std::string> list;
    list.reserve(it->size());
    for (const auto& element : *it) {
        try {
            list.push_back(jsonwire::decodeString(element));
        } catch (const jsonwire::DecodeError& error) {
            jsonwire::rethrowUnderKey(key, error);
        }
    }
    return list;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> readableServiceNames{{
    {"_airplay._tcp", "AirPlay"},
    {"_raop._tcp", "AirPlay audio"},
    {"_companion-link._tcp", "Apple device"},
    {"_device-info._tcp", "Device information"},
    {"_workstation._tcp", "Computer"},
    {"_ipp._tcp", "Printer"},
    {"_ipps._tcp", "Printer"},
    {"_printer._tcp", "Printer"},
    {"_smb._tcp", "File sharing"},
    {"_ssh._tcp", "Remote login"},
    {"_http._tcp", "Web service"},
    {"_https._tcp", "Web service"},
    {"_homekit._tcp", "HomeKit"},
    {"_googlecast._tcp", "Google Cast"},
    {"_spotify-connect._tcp", "Spotify Connect"},
}};

}  // namespace

std::string LocalNetworkDevice::identifier(std::string_view name, std::string_view domain,
                                           const std::string& locale) {
    // The "|" separates the folded name from the lowercased domain in the key.
    return foldedName(name, locale) + "|" + text::lowercased(domain);
}

void LocalNetworkDevice::record(const std::string& serviceType, const std::optional<std::string>& interfaceName,
                                jsonwire::Instant at) {
    insertSorted(serviceTypes, serviceType);
    // An absent or empty interface name adds nothing to the list. Every call still sets lastSeen
    // and marks the device online.
    if (interfaceName && !interfaceName->empty()) insertSorted(interfaceNames, *interfaceName);
    lastSeen = at;
    isOnline = true;
}

// Order matters. Name rules come before service types, so a machine whose name contains "macbook"
// is a laptop even if it shares a printer. Printer services are checked before
// "_workstation._tcp", so a computer offering printing reads as a printer.
LocalNetworkDeviceKind LocalNetworkDevice::kind(const std::string& locale) const {
    const std::string n = foldedName(name, locale);
    const auto has = [&n](std::string_view part) { return n.find(part) != std::string::npos; };
    if (has("macbook")) return LocalNetworkDeviceKind::laptop;
    // These two tests match "mac" only as a whole word at either end: "kitchen mac" matches,
    // "tarmac" does not.
    if (has("mac studio") || has("mac mini") || has("imac") || has("mac pro") || n.ends_with(" mac") ||
        n.starts_with("mac ")) {
        return LocalNetworkDeviceKind::computer;
    }
    if (has("apple tv") || has("appletv")) return LocalNetworkDeviceKind::television;
    if (has("homepod")) return LocalNetworkDeviceKind::speaker;
    if (contains(serviceTypes, "_ipp._tcp") || contains(serviceTypes, "_ipps._tcp") ||
        contains(serviceTypes, "_printer._tcp")) {
        return LocalNetworkDeviceKind::printer;
    }
    if (contains(serviceTypes, "_workstation._tcp")) return LocalNetworkDeviceKind::computer;
    if (contains(serviceTypes, "_smb._tcp")) return LocalNetworkDeviceKind::storage;
    if (contains(serviceTypes, "_raop._tcp")) return LocalNetworkDeviceKind::speaker;
    return LocalNetworkDeviceKind::generic;
}

std::string LocalNetworkDevice::serviceSummary() const {
    std::string summary;
    // The summary follows the sorted service-type order, joined with ", ".
    for (const auto& type : serviceTypes) {
        if (!summary.empty()) summary += ", ";
        summary += readableServiceName(type);
    }
    return summary;
}

std::string LocalNetworkDevice::readableServiceName(std::string_view serviceType) {
    for (const auto& [type, readable] : readableServiceNames) {
        if (type == serviceType) return std::string(readable);
    }
    // For unknown types, "._tcp" and "._udp" are removed, underscores become spaces and the text
    // is trimmed. "_foo-bar._udp" becomes "foo-bar" before capitalization.
    std::string words(serviceType);
    removeAll(words, "._tcp");
    removeAll(words, "._udp");
    std::replace(words.begin(), words.end(), '_', ' ');
    return text::capitalizedWords(text::trimSpacesAndTabs(words));
}

Json LocalNetworkDevice::toJson() const {
    Json json = Json::object();
    jsonwire::put(json, "id", id);
    jsonwire::put(json, "name", name);
    jsonwire::put(json, "domain", domain);
    json["serviceTypes"] = serviceTypes;
    json["interfaceNames"] = interfaceNames;
    // lastSeen is written through ReferenceDateInstant, the same wrapper that fromJson reads it
    // back with.
    jsonwire::put(json, "lastSeen", ReferenceDateInstant{lastSeen});
    jsonwire::put(json, "isOnline", isOnline);
    jsonwire::put(json, "isTracked", isTracked);
    jsonwire::put(json, "lossAlertEnabled", lossAlertEnabled);
    jsonwire::put(json, "lossAlertDelay", lossAlertDelay);
    return json;
}

LocalNetworkDevice LocalNetworkDevice::fromJson(const Json& json) {
    jsonwire::requireObject(json);
    LocalNetworkDevice device;
    device.id = jsonwire::required<std::string>(json, "id");
    device.name = jsonwire::required<std::string>(json, "name");
    device.domain = jsonwire::required<std::string>(json, "domain");
    device.serviceTypes = optionalStringList(json, "serviceTypes");
    device.interfaceNames = optionalStringList(json, "interfaceNames");
    // Missing optional keys read as defaults: lastSeen becomes distantPast, the three flags become
    // false and the delay becomes 600.
    device.lastSeen =
        jsonwire::optional<ReferenceDateInstant>(json, "lastSeen").value_or(ReferenceDateInstant{jsonwire::distantPast}).value;
    device.isOnline = jsonwire::optional<bool>(json, "isOnline").value_or(false);
    device.isTracked = jsonwire::optional<bool>(json, "isTracked").value_or(false);
    device.lossAlertEnabled = jsonwire::optional<bool>(json, "lossAlertEnabled").value_or(false);
    const double delay =
        jsonwire::optional<StoredLossAlertDelay>(json, "lossAlertDelay").value_or(StoredLossAlertDelay{600.0}).value;
    // The floor applies after the default. A stored delay below minimumLossAlertDelay reads back
    // raised to it.
    device.lossAlertDelay = std::max(delay, minimumLossAlertDelay);
    return device;
}

}  // namespace valdrun::core

std::size_t std::hash<valdrun::core::LocalNetworkDevice>::operator()(
    const valdrun::core::LocalNetworkDevice& device) const noexcept {
    std::size_t seed = 0;
    // Each value is folded into the running seed, so the order of the mix calls affects the
    // result.
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    const std::hash<std::string> text;
    mix(text(device.id));
    mix(text(device.name));
    mix(text(device.domain));
    for (const auto& type : device.serviceTypes) mix(text(type));
    // Each list's size is mixed after its elements. Moving a type from serviceTypes to
    // interfaceNames then changes the hash even though the same strings are mixed.
    mix(device.serviceTypes.size());
    for (const auto& interface : device.interfaceNames) mix(text(interface));
    mix(device.interfaceNames.size());
    // lastSeen is mixed by its raw tick count since the epoch.
    mix(std::hash<long long>{}(device.lastSeen.time_since_epoch().count()));
    mix(device.isOnline);
    mix(device.isTracked);
    mix(device.lossAlertEnabled);
    mix(std::hash<double>{}(device.lossAlertDelay));
    return seed;
}
