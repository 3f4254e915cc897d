#pragma once

#include <string>
#include <string_view>

namespace valdrun::core {

// The texts by which the application shows the state of its connection to the
// base radio: a short one for the connection line and a longer one for the
// base radio settings tab.
namespace ConnectionTexts {
inline constexpr std::string_view connecting = "Connecting…";
inline constexpr std::string_view checkingRadio = "Checking the selected radio…";
inline constexpr std::string_view connected = "Connected";
inline constexpr std::string_view waitingForSettings = "Connected · waiting for radio settings";
inline constexpr std::string_view noRadioListed = "USB radio not connected";
inline constexpr std::string_view noCompatibleRadio = "No compatible USB radio found.";
inline constexpr std::string_view chooseRadio = "Choose a USB radio in Settings";
inline constexpr std::string_view chooseRadioDetail = "Choose a USB radio in Settings.";
inline constexpr std::string_view disconnected = "Disconnected";
inline constexpr std::string_view activateBaseStation = "Activate a base station in the Meshtastic sidebar.";
inline constexpr std::string_view baseStationDisconnected =
    "The base station is disconnected. Activate it again in the Meshtastic sidebar.";
}  // namespace ConnectionTexts

// Why a connection attempt failed, as the radio client reports it.
enum class ConnectionFailure {
    noRadio,             // no such port
    bridgeMissing,       // no bridge executable
    bridgeStopped,       // the bridge exited
    requestTimedOut,     // the bridge did not answer in time
    invalidBridgeReply,  // the bridge's reply made no sense
    bridgeReply,         // the bridge answered with an error of its own
    other,               // anything else, such as a process that could not start
};

struct ConnectionFailureTexts {
    std::string status;  // for the connection line
    std::string detail;  // for the base radio settings tab

    friend bool operator==(const ConnectionFailureTexts&, const ConnectionFailureTexts&) = default;
};

// `description` is the failure's own text for people.
ConnectionFailureTexts connectionFailureTexts(ConnectionFailure failure, std::string_view description);

}  // namespace valdrun::core
