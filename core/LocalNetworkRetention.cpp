/*
 * Keeps each device's lists and the device list within bounds. record passes each Bonjour result
 * to LocalNetworkDevice::record, stamps the type and interface with a rising result counter in
 * seen_, and trims each list to its cap by dropping the lowest stamps. kept trims the device list
 * in leaveOutOrder, which puts untracked before tracked and older lastSeen before newer, and drops
 * the sightings of each device it removes. trackedLeftOutAlert builds the user's message when a
 * save left tracked devices out.
 */
#include "core/LocalNetworkRetention.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

namespace valdrun::core {

namespace {

// Drops the names of `list` seen longest ago until it holds `cap`, and
// forgets when they were seen; a name never seen counts as the oldest, and of
// equals the first in the list goes first. The list keeps its order.
void holdToCap(std::vector<std::string>& list, std::size_t cap, std::map<std::string, std::uint64_t>& seen) {
    const auto lastSeen = [&](const std::string& name) {
        const auto found = seen.find(name);
        // A name with no stamp gets 0. Stamps start at 1, so such a name, for instance one loaded
        // from the file, is always dropped before any recorded one.
        return found == seen.end() ? std::uint64_t{0} : found->second;
    };
    while (list.size() > cap) {
        // min_element returns the first of equal minima, so among names with equal stamps the one
        // listed earliest goes.
        const auto oldest = std::min_element(list.begin(), list.end(), [&](const auto& a, const auto& b) {
            return lastSeen(a) < lastSeen(b);
        });
        seen.erase(*oldest);
        list.erase(oldest);
    }
}

// Unlike LocalNetworkDevice::isTracked alone, an enabled alert also counts here.
bool isTracked(const LocalNetworkDevice& device) { return device.isTracked || device.lossAlertEnabled; }

}  // namespace

void LocalNetworkRetention::record(LocalNetworkDevice& device, const std::string& serviceType,
                                   const std::optional<std::string>& interfaceName, jsonwire::Instant at) {
    device.record(serviceType, interfaceName, at);
    auto& seen = seen_[device.id];
    // Incremented before use, so the first result is stamped 1 and later results always stamp
    // higher.
    ++results_;
    seen.serviceTypes[serviceType] = results_;
    if (interfaceName && !interfaceName->empty()) seen.interfaceNames[*interfaceName] = results_;
    holdToCap(device.serviceTypes, LocalNetworkDevice::maximumServiceTypes, seen.serviceTypes);
    holdToCap(device.interfaceNames, LocalNetworkDevice::maximumInterfaceNames, seen.interfaceNames);
}

std::vector<std::size_t> LocalNetworkRetention::leaveOutOrder(const std::vector<LocalNetworkDevice>& devices) {
    // The order in which the list keeps them, backwards: of devices seen at
    // the same moment, the one listed first is kept longest.
    std::vector<std::size_t> order(devices.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Tracked devices first, then newest lastSeen first; the stable sort keeps list order
        // among equals, so after the reverse the later-listed of equals is left out first.
        if (isTracked(devices[a]) != isTracked(devices[b])) return isTracked(devices[a]);
        return devices[a].lastSeen > devices[b].lastSeen;
    });
    std::reverse(order.begin(), order.end());
    return order;
}

std::vector<LocalNetworkDevice> LocalNetworkRetention::kept(std::vector<LocalNetworkDevice> devices,
                                                            std::size_t maximumCount) {
    // At or under the cap, every device is returned and no sightings are forgotten.
    if (devices.size() <= maximumCount) return devices;
    const auto order = leaveOutOrder(devices);
    std::vector<bool> keep(devices.size(), true);
    // The first size minus maximumCount positions of the leave-out order are dropped. Example: 5
    // devices with a cap of 3 drop the first two positions in that order.
    for (std::size_t i = 0; i < devices.size() - maximumCount; ++i) keep[order[i]] = false;
    std::vector<LocalNetworkDevice> result;
    result.reserve(maximumCount);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (keep[i]) {
            result.push_back(std::move(devices[i]));
        } else {
            forget(devices[i].id);
        }
    }
    return result;
}

std::optional<std::string> LocalNetworkRetention::trackedLeftOutAlert(const std::vector<LocalNetworkDevice>& devices,
                                                                     const std::vector<std::size_t>& positionsLeftOut) {
    const auto count = std::count_if(positionsLeftOut.begin(), positionsLeftOut.end(), [&](std::size_t position) {
        // Positions past the end are skipped, and only devices tracked in this file's sense are
        // counted.
        return position < devices.size() && isTracked(devices[position]);
    });
    if (count == 0) return std::nullopt;
    // One device gets singular wording; more get a thousands-separated count and plural wording.
    std::string text = count == 1 ? std::string("1 device you track was")
                                  : withThousands(static_cast<std::size_t>(count)) + " devices you track were";
    text += " left out of the Local Network list and are no longer tracked: the list's file holds at most ";
    text += withThousands(StoreBounds::localNetworkDevices.maximumBytes());
    text += " bytes, and the devices you track alone would take more.";
    return text;
}

void LocalNetworkRetention::forget(const std::string& id) { seen_.erase(id); }

}  // namespace valdrun::core
