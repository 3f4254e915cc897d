/*
 * Maps each connection failure to two texts: a short status for the connection line and a longer
 * detail. Some kinds get fixed wording, and the rest show the failure's own description as the
 * detail.
 */
#include "core/ConnectionStatusTexts.h"

namespace valdrun::core {

ConnectionFailureTexts connectionFailureTexts(ConnectionFailure failure, std::string_view description) {
    switch (failure) {
    case ConnectionFailure::noRadio:
        return {std::string(ConnectionTexts::noRadioListed), "The selected USB radio is no longer available."};
    case ConnectionFailure::bridgeMissing: return {"Tarnwick not installed", std::string(description)};
    case ConnectionFailure::bridgeStopped: return {"Tarnwick stopped", std::string(description)};
    case ConnectionFailure::requestTimedOut:
        return {"Radio did not answer", "The selected device did not answer as a Meshtastic radio."};
    case ConnectionFailure::invalidBridgeReply:
    case ConnectionFailure::bridgeReply:
    case ConnectionFailure::other: return {"USB connection failed", std::string(description)};
    }
    // Reached only for a value outside the listed cases, such as one cast from an integer; it
    // reads as the generic failure.
    return {"USB connection failed", std::string(description)};
}

}  // namespace valdrun::core
