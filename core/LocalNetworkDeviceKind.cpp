/*
 * Converts a LocalNetworkDeviceKind to its lower-case text and back. The reverse lookup tries each
 * kind in turn against rawValue, so both directions share one spelling per kind.
 */
#include "LocalNetworkDeviceKind.h"

namespace valdrun::core {

std::string_view rawValue(LocalNetworkDeviceKind kind) {
    switch (kind) {
    case LocalNetworkDeviceKind::computer: return "computer";
    case LocalNetworkDeviceKind::laptop: return "laptop";
    case LocalNetworkDeviceKind::television: return "television";
    case LocalNetworkDeviceKind::speaker: return "speaker";
    case LocalNetworkDeviceKind::printer: return "printer";
    case LocalNetworkDeviceKind::storage: return "storage";
    case LocalNetworkDeviceKind::generic: return "generic";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it gives
    // an empty view.
    return {};
}

std::optional<LocalNetworkDeviceKind> localNetworkDeviceKindFromRawValue(std::string_view text) {
    for (const auto kind : {LocalNetworkDeviceKind::computer, LocalNetworkDeviceKind::laptop,
                            LocalNetworkDeviceKind::television, LocalNetworkDeviceKind::speaker,
                            LocalNetworkDeviceKind::printer, LocalNetworkDeviceKind::storage,
                            LocalNetworkDeviceKind::generic}) {
        // The comparison is exact, so text that differs in case, such as "Printer", matches no
        // kind and the loop falls through.
        if (rawValue(kind) == text) return kind;
    }
    return std::nullopt;
}

}  // namespace valdrun::core
