#pragma once

#include <LocalNetworkDevice.h>

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace valdrun {

// The file local-network-devices.json: a compact JSON array of every known
// local-network device, written whole and atomically, each record marked not
// online (availability is found anew by every scan).
//
// A file that exists but cannot be read or decoded is never overwritten: on
// loading it is moved aside (kept as "local-network-devices.json.unreadable-
// <time>") and the list starts empty. If that move fails, saving is refused
// until a later save manages the move, so the stored records are not lost.
class LocalNetworkDevicesFile {
public:
    explicit LocalNetworkDevicesFile(std::filesystem::path path) : path_(std::move(path)) {}

    // "<XDG data home>/Valdrun/local-network-devices.json".
    static std::filesystem::path defaultLocation();

    const std::filesystem::path& path() const { return path_; }

    // The stored records in their stored order, all not online; empty when
    // there are none or the file was unusable.
    std::vector<core::LocalNetworkDevice> load();
    // Absent on success, else the reason for people.
    std::optional<QString> save(const std::vector<core::LocalNetworkDevice>& devices);

    // Where an unusable file was moved on loading, if it was.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

private:
    std::optional<QString> moveAside();

    std::filesystem::path path_;
    std::optional<std::filesystem::path> movedAside_;
    bool mustMoveAside_ = false;  // an unusable file still sits at path_
};

}  // namespace valdrun
