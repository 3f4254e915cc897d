#pragma once

#include "Valdrun/bluetooth/TrackedDevicesStore.h"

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
class TrackedDevicesFile final : public TrackedDevicesStore {
public:
    explicit TrackedDevicesFile(std::filesystem::path path);
    ~TrackedDevicesFile() override;
    TrackedDevicesFile(TrackedDevicesFile&&) noexcept;
    TrackedDevicesFile& operator=(TrackedDevicesFile&&) noexcept;

    const std::filesystem::path& path() const;

    std::vector<core::TrackedBluetoothDevice> load() override;
    std::optional<QString> save(const std::vector<core::TrackedBluetoothDevice>& devices) override;
    std::optional<QString> unreadableAtLoad() const override;
    // Where the last load moved a file beyond the file's bound.
    std::optional<QString> keptAsideAtLoad() const override;

    // Where a damaged file, or one beyond the bound, was moved, if one was.
    const std::optional<std::filesystem::path>& movedAside() const;

private:
    std::unique_ptr<core::RecordArrayFile<core::TrackedBluetoothDevice>> file_;
};

}  // namespace valdrun
