#pragma once

#include "core/LocalNetworkDevice.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace valdrun {

namespace core {
template <class Record>
class RecordArrayFile;
}

// The file local-network-devices.json: every known local-network device, each
// record marked not online (availability is found anew by every scan), one
// compact JSON array, within core::StoreBounds::localNetworkDevices (a list
// beyond it leaves out the devices its caller gives up first, or is not
// saved). A damaged file, or one beyond that bound, is kept
// as "local-network-devices.json.unreadable-<time>" and never overwritten
// (see core::RecordArrayFile).
class LocalNetworkDevicesFile {
public:
    explicit LocalNetworkDevicesFile(std::filesystem::path path);
    ~LocalNetworkDevicesFile();
    LocalNetworkDevicesFile(LocalNetworkDevicesFile&&) noexcept;
    LocalNetworkDevicesFile& operator=(LocalNetworkDevicesFile&&) noexcept;

    // "<XDG data home>/Valdrun/local-network-devices.json".
    static std::filesystem::path defaultLocation();

    const std::filesystem::path& path() const;

    // The stored records in their stored order, all not online; empty when
    // there are none or the file was unusable.
    std::vector<core::LocalNetworkDevice> load();
    // What a save did: why it failed, for people, or else which of the
    // devices it left out so that the file fits its bound.
    struct Saved {
        std::optional<QString> failure;
        std::vector<std::size_t> leftOut;  // positions in the list saved, ascending
    };
    // Saves the devices, leaving out those at the positions `leaveOutFirst`
    // lists, in its order, as far as the bound asks.
    Saved save(std::vector<core::LocalNetworkDevice> devices, std::span<const std::size_t> leaveOutFirst = {});

    // Why the last load could not read the file, for people: it was left as
    // it is, and saves fail until it reads. Absent when it could be read.
    std::optional<QString> unreadableAtLoad() const;
    // Where the last load moved a file beyond the file's bound, for people;
    // saves go on as usual.
    std::optional<QString> keptAsideAtLoad() const;

    // Where a damaged file, or one beyond the bound, was moved, if one was.
    const std::optional<std::filesystem::path>& movedAside() const;

private:
    std::unique_ptr<core::RecordArrayFile<core::LocalNetworkDevice>> file_;
};

}  // namespace valdrun
