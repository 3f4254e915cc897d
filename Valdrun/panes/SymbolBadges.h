/*
 * Turns the core's symbol badges into the `QVariantMap` and `QVariantList` values QML reads,
 * converting each UTF-8 field with `qText`.
 */
#pragma once

#include "Valdrun/platform/Utf8Text.h"

#include "core/PaneSymbols.h"

#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace valdrun {

// Badges as QML reads them: maps of "symbol", "colour" and "tooltip".
inline QVariantMap symbolBadge(const core::SymbolBadge& badge) {
    return {{QStringLiteral("symbol"), qText(badge.symbol)},
            {QStringLiteral("colour"), qText(badge.colour)},
            {QStringLiteral("tooltip"), qText(badge.tooltip)}};
}

// Badges keep their order, and an empty vector gives an empty list.
inline QVariantList symbolBadges(const std::vector<core::SymbolBadge>& badges) {
    QVariantList list;
    for (const auto& badge : badges) list.append(symbolBadge(badge));
    return list;
}

// An absent badge gives an empty list and a present one a list of one, so QML handles both like
// the vector form.
inline QVariantList symbolBadges(const std::optional<core::SymbolBadge>& badge) {
    return badge ? QVariantList{symbolBadge(*badge)} : QVariantList{};
}

}  // namespace valdrun
