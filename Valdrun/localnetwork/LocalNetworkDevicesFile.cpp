/*
 * Wraps a RecordArrayFile of LocalNetworkDevice records and puts it in Qt terms. The wrapped file
 * reads, writes and enforces the bound. This class clears every record's isOnline flag on load and
 * on save. It turns a StoreError thrown by a save into text, and it converts what the wrapped file
 * recorded at load into QStrings.
 */
#include "Valdrun/localnetwork/LocalNetworkDevicesFile.h"

#include "Valdrun/platform/DataFolder.h"

#include "core/RecordArrayFile.h"

#include <utility>

namespace valdrun {

// Owned through a unique_ptr, so the header only needs to forward-declare the template.
LocalNetworkDevicesFile::LocalNetworkDevicesFile(std::filesystem::path path)
    : file_(std::make_unique<core::RecordArrayFile<core::LocalNetworkDevice>>(
          std::move(path), core::JsonLayout::compact, core::StoreBounds::localNetworkDevices)) {}

// Defaulted here, where RecordArrayFile is a complete type, because the unique_ptr's deleter needs
// the full type.
LocalNetworkDevicesFile::~LocalNetworkDevicesFile() = default;
LocalNetworkDevicesFile::LocalNetworkDevicesFile(LocalNetworkDevicesFile&&) noexcept = default;
LocalNetworkDevicesFile& LocalNetworkDevicesFile::operator=(LocalNetworkDevicesFile&&) noexcept = default;

std::filesystem::path LocalNetworkDevicesFile::defaultLocation() {
    return dataFolder() / "local-network-devices.json";
}

const std::filesystem::path& LocalNetworkDevicesFile::path() const { return file_->path(); }

std::vector<core::LocalNetworkDevice> LocalNetworkDevicesFile::load() {
    auto devices = file_->load();
    for (auto& device : devices) device.isOnline = false;
    return devices;
}

LocalNetworkDevicesFile::Saved LocalNetworkDevicesFile::save(std::vector<core::LocalNetworkDevice> devices,
                                                              std::span<const std::size_t> leaveOutFirst) {
    // The devices are taken by value, so clearing isOnline leaves the caller's list untouched, and
    // no saved record is ever online.
    for (auto& device : devices) device.isOnline = false;
    try {
        return {std::nullopt, file_->replaceLeavingOut(devices, leaveOutFirst)};
    } catch (const core::StoreError& error) {
        // On failure, leftOut is empty.
        return {QString::fromStdString(error.what()), {}};
    }
}

std::optional<QString> LocalNetworkDevicesFile::unreadableAtLoad() const {
    const auto& error = file_->toldAtLoad().unreadable;
    return error ? std::optional(QString::fromStdString(error->what())) : std::nullopt;
}

std::optional<QString> LocalNetworkDevicesFile::keptAsideAtLoad() const {
    const auto& told = file_->toldAtLoad().keptAside;
    return told ? std::optional(QString::fromStdString(*told)) : std::nullopt;
}

const std::optional<std::filesystem::path>& LocalNetworkDevicesFile::movedAside() const {
    return file_->movedAside();
}

}  // namespace valdrun
