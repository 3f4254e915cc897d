#pragma once

#include <string_view>

namespace valdrun::core {

// The symbols of the panes: symbol names ("network", "bell.badge.fill", …)
// drawn in a colour of the windows' theme, by name ("green", "secondary", …).

// A symbol and the colour it is drawn in: a row's leading symbol, an
// inspector's title symbol.
struct ColouredSymbol {
    std::string_view symbol;
    std::string_view colour;

    friend bool operator==(const ColouredSymbol&, const ColouredSymbol&) = default;
};

// A small symbol that a list row shows after its texts, with the text shown
// when the pointer rests on it (none when empty).
struct SymbolBadge {
    std::string_view symbol;
    std::string_view colour;
    std::string_view tooltip;

    friend bool operator==(const SymbolBadge&, const SymbolBadge&) = default;
};

}  // namespace valdrun::core
