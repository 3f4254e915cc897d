#pragma once

#include "core/TrackedBluetoothDevice.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace valdrun {

namespace core {
template <class Record>
class RecordArrayFile;
}

// The file tracked-bluetooth-devices.json: the tracked records in their stored
// order, one compact JSON array, within core::StoreBounds::trackedBluetoothDevices
// (a list beyond it is not saved). A damaged file, or one beyond that bound,
// is kept as "tracked-bluetooth-devices.json.unreadable-<time>" and never
// overwritten (see core::RecordArrayFile).
class TrackedDevicesFile {
public:
    explicit TrackedDevicesFile(std::filesystem::path path);
    ~TrackedDevicesFile();
    TrackedDevicesFile(TrackedDevicesFile&&) noexcept;
    TrackedDevicesFile& operator=(TrackedDevicesFile&&) noexcept;

    const std::filesystem::path& path() const;

    // The stored records in their stored order; empty when there are none or
    // the file was unusable.
    std::vector<core::TrackedBluetoothDevice> load();
    // Absent on success, else the reason for people.
    std::optional<QString> save(const std::vector<core::TrackedBluetoothDevice>& devices);

    // Why the last load could not read the file, for people: it was left as
    // it is, and saves fail until it reads. Absent when it could be read.
    std::optional<QString> unreadableAtLoad() const;
    // Where the last load moved a file beyond the file's bound, for people;
    // saves go on as usual.
    std::optional<QString> keptAsideAtLoad() const;

    // Where a damaged file, or one beyond the bound, was moved, if one was.
    const std::optional<std::filesystem::path>& movedAside() const;

private:
    std::unique_ptr<core::RecordArrayFile<core::TrackedBluetoothDevice>> file_;
};

}  // namespace valdrun
