#include "LocalNetworkDevicesFile.h"

#include "platform/DataFolder.h"

#include <AtomicFile.h>
#include <JsonWire.h>

#include <system_error>

namespace valdrun {

namespace {

std::vector<core::LocalNetworkDevice> decode(const std::string& text) {
    const auto json = jsonwire::parse(text);
    if (!json.is_array()) throw jsonwire::DecodeError("Expected an array of local-network devices.");
    std::vector<core::LocalNetworkDevice> devices;
    devices.reserve(json.size());
    for (const auto& element : json) devices.push_back(core::LocalNetworkDevice::fromJson(element));
    return devices;
}

}  // namespace

std::filesystem::path LocalNetworkDevicesFile::defaultLocation() {
    return dataFolder() / "local-network-devices.json";
}

std::vector<core::LocalNetworkDevice> LocalNetworkDevicesFile::load() {
    try {
        const auto text = core::AtomicFile::read(path_);
        if (!text) return {};
        auto devices = decode(*text);
        for (auto& device : devices) device.isOnline = false;
        return devices;
    } catch (const std::exception&) {
        // Unreadable or undecodable: keep it for the user and start empty.
    }
    mustMoveAside_ = true;
    moveAside();
    return {};
}

std::optional<QString> LocalNetworkDevicesFile::moveAside() {
    try {
        movedAside_ = core::AtomicFile::moveAside(path_);
        mustMoveAside_ = false;
        return std::nullopt;
    } catch (const std::system_error& error) {
        return QString("the stored file could not be read and could not be moved aside (%1)")
            .arg(QString::fromLocal8Bit(error.code().message()));
    }
}

std::optional<QString> LocalNetworkDevicesFile::save(const std::vector<core::LocalNetworkDevice>& devices) {
    if (mustMoveAside_) {
        if (auto refusal = moveAside()) return refusal;
    }
    auto json = jsonwire::Json::array();
    for (auto device : devices) {
        device.isOnline = false;
        json.push_back(device.toJson());
    }
    const auto text = jsonwire::encodeLine(json);
    if (!text) return QString("a value cannot be written as JSON");
    try {
        core::AtomicFile::write(path_, *text);
    } catch (const std::system_error& error) {
        return QString::fromLocal8Bit(error.what());
    }
    return std::nullopt;
}

}  // namespace valdrun
