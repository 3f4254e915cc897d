#pragma once

#include <string_view>

namespace valdrun::core {

// A small symbol that a list row shows after its texts, with the colour it is
// drawn in (a colour of the windows' theme, by name: "orange", "blue", …) and
// the text shown when the pointer rests on it.
struct SymbolBadge {
    std::string_view symbol;
    std::string_view colour;
    std::string_view tooltip;

    friend bool operator==(const SymbolBadge&, const SymbolBadge&) = default;
};

}  // namespace valdrun::core
