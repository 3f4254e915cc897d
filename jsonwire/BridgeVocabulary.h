#pragma once

// The fixed words of the bridge's line protocol: the commands the application
// sends, the events the bridge answers with, and the radio settings' region and
// modem preset. The bridge and the application each keep their own records, but
// both read these words from this one place, so neither side can add, rename or
// reorder a word without the other seeing it. Each side names them in its own
// namespace with a using-declaration.

#include "jsonwire/EnumText.h"

#include <array>
#include <string_view>
#include <utility>

namespace bridgewire {

enum class BridgeCommand { connect, disconnect, sendText, readRadioSettings, applyRadioSettings };

enum class BridgeEvent {
    ready,
    connected,
    disconnected,
    status,
    localNode,
    node,
    channel,
    message,
    radioSettings,
    sent,
    error,
};

// Regulatory region of the base radio.
enum class Region { unset, eu868 };

// Modem preset of the base radio.
enum class ModemPreset { longFast, longModerate, mediumSlow, mediumFast, shortSlow, shortFast };

}  // namespace bridgewire

template <>
struct jsonwire::EnumText<bridgewire::BridgeCommand> {
    using enum bridgewire::BridgeCommand;
    static constexpr std::string_view kind = "bridge command";
    static constexpr std::array table{
        std::pair{connect, std::string_view("connect")},
        std::pair{disconnect, std::string_view("disconnect")},
        std::pair{sendText, std::string_view("sendText")},
        std::pair{readRadioSettings, std::string_view("readRadioSettings")},
        std::pair{applyRadioSettings, std::string_view("applyRadioSettings")},
    };
};

template <>
struct jsonwire::EnumText<bridgewire::BridgeEvent> {
    using enum bridgewire::BridgeEvent;
    static constexpr std::string_view kind = "bridge event";
    static constexpr std::array table{
        std::pair{ready, std::string_view("ready")},
        std::pair{connected, std::string_view("connected")},
        std::pair{disconnected, std::string_view("disconnected")},
        std::pair{status, std::string_view("status")},
        std::pair{localNode, std::string_view("localNode")},
        std::pair{node, std::string_view("node")},
        std::pair{channel, std::string_view("channel")},
        std::pair{message, std::string_view("message")},
        std::pair{radioSettings, std::string_view("radioSettings")},
        std::pair{sent, std::string_view("sent")},
        std::pair{error, std::string_view("error")},
    };
};

template <>
struct jsonwire::EnumText<bridgewire::Region> {
    using enum bridgewire::Region;
    static constexpr std::string_view kind = "region";
    static constexpr std::array table{
        std::pair{unset, std::string_view("unset")},
        std::pair{eu868, std::string_view("eu868")},
    };
};

template <>
struct jsonwire::EnumText<bridgewire::ModemPreset> {
    using enum bridgewire::ModemPreset;
    static constexpr std::string_view kind = "modem preset";
    static constexpr std::array table{
        std::pair{longFast, std::string_view("longFast")},
        std::pair{longModerate, std::string_view("longModerate")},
        std::pair{mediumSlow, std::string_view("mediumSlow")},
        std::pair{mediumFast, std::string_view("mediumFast")},
        std::pair{shortSlow, std::string_view("shortSlow")},
        std::pair{shortFast, std::string_view("shortFast")},
    };
};
