/*
 * Adapts core::RecordArrayFile to the TrackedDevicesStore interface. The constructor fixes the
 * file to compact JSON within the tracked-devices bound. load passes straight through, save turns
 * a StoreError into its message, and the two AtLoad queries report what the last load found.
 */
#include "Valdrun/bluetooth/TrackedDevicesFile.h"

#include "core/RecordArrayFile.h"

#include <utility>

namespace valdrun {

TrackedDevicesFile::TrackedDevicesFile(std::filesystem::path path)
    : file_(std::make_unique<core::RecordArrayFile<core::TrackedBluetoothDevice>>(
          std::move(path), core::JsonLayout::compact, core::StoreBounds::trackedBluetoothDevices)) {}

// Defined here, where RecordArrayFile is a complete type; the header only forward-declares it, so
// unique_ptr cannot destroy or move it there.
TrackedDevicesFile::~TrackedDevicesFile() = default;
TrackedDevicesFile::TrackedDevicesFile(TrackedDevicesFile&&) noexcept = default;
TrackedDevicesFile& TrackedDevicesFile::operator=(TrackedDevicesFile&&) noexcept = default;

const std::filesystem::path& TrackedDevicesFile::path() const { return file_->path(); }

std::vector<core::TrackedBluetoothDevice> TrackedDevicesFile::load() { return file_->load(); }

std::optional<QString> TrackedDevicesFile::save(const std::vector<core::TrackedBluetoothDevice>& devices) {
    try {
        // The whole list replaces the file. Only StoreError is caught, so any other exception
        // reaches the caller.
        file_->replace(devices);
    } catch (const core::StoreError& error) {
        return QString::fromStdString(error.what());
    }
    return std::nullopt;
}

std::optional<QString> TrackedDevicesFile::unreadableAtLoad() const {
    const auto& error = file_->toldAtLoad().unreadable;
    // The message of the error the last load kept, if any.
    return error ? std::optional(QString::fromStdString(error->what())) : std::nullopt;
}

std::optional<QString> TrackedDevicesFile::keptAsideAtLoad() const {
    const auto& told = file_->toldAtLoad().keptAside;
    return told ? std::optional(QString::fromStdString(*told)) : std::nullopt;
}

const std::optional<std::filesystem::path>& TrackedDevicesFile::movedAside() const { return file_->movedAside(); }

}  // namespace valdrun
