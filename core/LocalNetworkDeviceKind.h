/*
 * Declares the coarse device kinds and specialises jsonwire::EnumText for them. Its table pairs
 * each kind with the same text that rawValue gives, so the stored JSON spelling and the raw value
 * agree.
 */
#pragma once

#include "core/RawValueEnum.h"

#include <array>
#include <string_view>
#include <utility>

namespace valdrun::core {

// The coarse kind of a local-network device, shown as its icon.
enum class LocalNetworkDeviceKind { computer, laptop, television, speaker, printer, storage, generic };

}  // namespace valdrun::core

template <>
struct jsonwire::EnumText<valdrun::core::LocalNetworkDeviceKind> {
    using enum valdrun::core::LocalNetworkDeviceKind;
    static constexpr std::string_view kind = "local network device kind";
    // One entry per enumerator, in declaration order; a kind added to the enum needs an entry here
    // and a case in rawValue, or the two spellings drift apart.
    static constexpr std::array table{
        std::pair{computer, std::string_view("computer")},
        std::pair{laptop, std::string_view("laptop")},
        std::pair{television, std::string_view("television")},
        std::pair{speaker, std::string_view("speaker")},
        std::pair{printer, std::string_view("printer")},
        std::pair{storage, std::string_view("storage")},
        std::pair{generic, std::string_view("generic")},
    };
};
