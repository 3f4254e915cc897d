#include "Tarnwick/HardwareModelNames.h"

#include "Tarnwick/proto/meshtastic.pb.h"

#include <cctype>

namespace tarnwick {

std::string hardwareModelName(std::int32_t hardwareModel) {
    // The generated descriptor holds every value name of the schema's enumeration,
    // so the names are not copied into a table of our own.
    const auto* value = meshtastic::HardwareModel_descriptor()->FindValueByNumber(hardwareModel);
    if (value == nullptr) return "UNRECOGNIZED(" + std::to_string(hardwareModel) + ")";
    return lowerCamelCase(value->name());
}

std::string lowerCamelCase(std::string_view schemaName) {
    std::string result;
    result.reserve(schemaName.size());
    char previous = '\0';
    for (const char c : schemaName) {
        const auto byte = static_cast<unsigned char>(c);
        if (c != '_') {
            const bool raise = !result.empty() && (previous == '_' || std::isdigit(static_cast<unsigned char>(previous)));
            result += static_cast<char>(raise ? std::toupper(byte) : std::tolower(byte));
        }
        previous = c;
    }
    return result;
}

}  // namespace tarnwick
