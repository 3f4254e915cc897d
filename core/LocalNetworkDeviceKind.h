#pragma once

#include <optional>
#include <string_view>

namespace valdrun::core {

// The coarse kind of a local-network device, shown as its icon.
enum class LocalNetworkDeviceKind { computer, laptop, television, speaker, printer, storage, generic };

std::string_view rawValue(LocalNetworkDeviceKind kind);
// Exactly one of the raw values ("computer", …), case-sensitive.
std::optional<LocalNetworkDeviceKind> localNetworkDeviceKindFromRawValue(std::string_view text);

}  // namespace valdrun::core
