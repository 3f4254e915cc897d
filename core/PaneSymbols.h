#pragma once

#include <string_view>

namespace valdrun::core {

// A symbol of a pane by its design name ("network", "bell.badge.fill", …),
// drawn in a colour of the windows' theme, named ("green", "secondary", …).
struct ColouredSymbol {
    std::string_view symbol;
    std::string_view colour;

    friend bool operator==(const ColouredSymbol&, const ColouredSymbol&) = default;
};

// A small symbol that a list row shows after its texts, with the text shown
// when the pointer rests on it.
struct SymbolBadge {
    std::string_view symbol;
    std::string_view colour;
    std::string_view tooltip;

    friend bool operator==(const SymbolBadge&, const SymbolBadge&) = default;
};

}  // namespace valdrun::core
