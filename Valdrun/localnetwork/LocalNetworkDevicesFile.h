#pragma once

#include "Valdrun/platform/RecordArrayFile.h"

#include "core/LocalNetworkDevice.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace valdrun {

// The file local-network-devices.json: every known local-network device, each
// record marked not online (availability is found anew by every scan). A
// damaged file is kept as "local-network-devices.json.unreadable-<time>" and
// never overwritten (see RecordArrayFile).
class LocalNetworkDevicesFile {
public:
    explicit LocalNetworkDevicesFile(std::filesystem::path path) : file_(std::move(path)) {}

    // "<XDG data home>/Valdrun/local-network-devices.json".
    static std::filesystem::path defaultLocation();

    const std::filesystem::path& path() const { return file_.path(); }

    // The stored records in their stored order, all not online; empty when
    // there are none or the file was unusable.
    std::vector<core::LocalNetworkDevice> load();
    // Absent on success, else the reason for people.
    std::optional<QString> save(std::vector<core::LocalNetworkDevice> devices);

    // Where an unusable file was moved, if it was.
    const std::optional<std::filesystem::path>& movedAside() const { return file_.movedAside(); }

private:
    RecordArrayFile<core::LocalNetworkDevice> file_;
};

}  // namespace valdrun
