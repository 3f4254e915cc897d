#pragma once

#include "jsonwire/EnumText.h"

#include <array>
#include <string_view>
#include <utility>

namespace valdrun {

// The main window's sections, in picker order; the raw value is the text shown
// and the value kept in the settings.
enum class NetworkSection { bluetooth, localNetwork, meshtastic };

// What the content column of the Meshtastic section shows.
enum class MeshtasticSection { map, messages };

}  // namespace valdrun

template <>
struct jsonwire::EnumText<valdrun::NetworkSection> {
    using enum valdrun::NetworkSection;
    static constexpr std::string_view kind = "network section";
    static constexpr std::array table{
        std::pair{bluetooth, std::string_view("Bluetooth")},
        std::pair{localNetwork, std::string_view("Local Network")},
        std::pair{meshtastic, std::string_view("Meshtastic")},
    };
};

template <>
struct jsonwire::EnumText<valdrun::MeshtasticSection> {
    using enum valdrun::MeshtasticSection;
    static constexpr std::string_view kind = "Meshtastic section";
    static constexpr std::array table{
        std::pair{map, std::string_view("Map")},
        std::pair{messages, std::string_view("Messages")},
    };
};
