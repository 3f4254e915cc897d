#include "TrackedDevicesFile.h"

#include <AtomicFile.h>
#include <JsonWire.h>

#include <system_error>

namespace valdrun {

namespace {

std::vector<core::TrackedBluetoothDevice> decode(const std::string& text) {
    const auto json = jsonwire::parse(text);
    if (!json.is_array()) throw jsonwire::DecodeError("Expected an array of tracked devices.");
    std::vector<core::TrackedBluetoothDevice> devices;
    devices.reserve(json.size());
    for (const auto& element : json) devices.push_back(core::TrackedBluetoothDevice::fromJson(element));
    return devices;
}

}  // namespace

std::vector<core::TrackedBluetoothDevice> TrackedDevicesFile::load() {
    try {
        const auto text = core::AtomicFile::read(path_);
        if (!text) return {};
        return decode(*text);
    } catch (const std::exception&) {
        // Unreadable or undecodable: keep it for the user, start empty.
    }
    try {
        movedAside_ = core::AtomicFile::moveAside(path_);
    } catch (const std::system_error& error) {
        refusal_ = QString("the stored file could not be read and could not be moved aside (%1)")
                       .arg(QString::fromLocal8Bit(error.code().message()));
    }
    return {};
}

std::optional<QString> TrackedDevicesFile::save(const std::vector<core::TrackedBluetoothDevice>& devices) const {
    if (refusal_) return refusal_;
    auto json = jsonwire::Json::array();
    for (const auto& device : devices) json.push_back(device.toJson());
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
