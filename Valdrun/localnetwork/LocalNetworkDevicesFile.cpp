#include "Valdrun/localnetwork/LocalNetworkDevicesFile.h"

#include "Valdrun/platform/DataFolder.h"

namespace valdrun {

std::filesystem::path LocalNetworkDevicesFile::defaultLocation() {
    return dataFolder() / "local-network-devices.json";
}

std::vector<core::LocalNetworkDevice> LocalNetworkDevicesFile::load() {
    auto devices = file_.load();
    for (auto& device : devices) device.isOnline = false;
    return devices;
}

std::optional<QString> LocalNetworkDevicesFile::save(std::vector<core::LocalNetworkDevice> devices) {
    for (auto& device : devices) device.isOnline = false;
    return file_.save(devices);
}

}  // namespace valdrun
