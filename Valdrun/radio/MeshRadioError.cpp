/*
 * Builds each kind of MeshRadioError with its fixed sentence for the user, and gives
 * MeshRadioCancelled its text.
 */
#include "Valdrun/radio/MeshRadioError.h"

#include <utility>

namespace valdrun {

// utf8_ is encoded from description_, which works because members are initialised in declaration
// order (kind_, description_, utf8_); what() points into utf8_, so its text lives as long as the
// error.
MeshRadioError::MeshRadioError(Kind kind, QString description)
    : kind_(kind), description_(std::move(description)), utf8_(description_.toUtf8()) {}

// Only this kind carries text from outside, the bridge's own words.
MeshRadioError MeshRadioError::bridge(QString text) { return {Kind::bridge, std::move(text)}; }

MeshRadioError MeshRadioError::noRadio() {
    return {Kind::noRadio, QStringLiteral("No Meshtastic USB radio was found.")};
}

MeshRadioError MeshRadioError::bridgeMissing() {
    return {Kind::bridgeMissing,
            QStringLiteral("Corvane Tarnwick is not installed. Install the separate GPL bridge to use Meshtastic "
                           "features.")};
}

MeshRadioError MeshRadioError::bridgeStopped() {
    return {Kind::bridgeStopped, QStringLiteral("Corvane Tarnwick stopped unexpectedly.")};
}

MeshRadioError MeshRadioError::invalidBridgeReply() {
    return {Kind::invalidBridgeReply, QStringLiteral("Corvane Tarnwick returned an unreadable response.")};
}

MeshRadioError MeshRadioError::requestTimedOut() {
    return {Kind::requestTimedOut, QStringLiteral("Corvane Tarnwick did not answer in time.")};
}

const char* MeshRadioCancelled::what() const noexcept { return text; }

}  // namespace valdrun
