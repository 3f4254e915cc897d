#pragma once

#include <TrackedBluetoothDevice.h>

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace valdrun {

// The file tracked-bluetooth-devices.json: a compact JSON array of the tracked
// records, written whole and atomically.
//
// A file that exists but cannot be read or decoded is never overwritten: on
// loading it is moved aside (kept beside the new one as
// "tracked-bluetooth-devices.json.unreadable-<time>") and the list starts
// empty. If even that move fails, saving stays refused, so the user's records
// are not destroyed by the next save.
class TrackedDevicesFile {
public:
    explicit TrackedDevicesFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& path() const { return path_; }

    // The stored records in their stored order; empty when there are none.
    std::vector<core::TrackedBluetoothDevice> load();
    // Absent on success, else the reason for people.
    std::optional<QString> save(const std::vector<core::TrackedBluetoothDevice>& devices) const;

    // Where an unreadable file was moved on loading, if it was.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

private:
    std::filesystem::path path_;
    std::optional<std::filesystem::path> movedAside_;
    std::optional<QString> refusal_;  // why saving must not replace the file
};

}  // namespace valdrun
