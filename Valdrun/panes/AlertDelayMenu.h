#pragma once

#include "Valdrun/platform/Utf8Text.h"

#include "core/AlertDelayChoices.h"

#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <span>

namespace valdrun {

// An "Alert after" menu as QML reads it: its entries as maps of "label" and
// "dividerBefore", and the entry of a stored delay by index (-1: the stored
// delay is no choice, so the menu shows none).
inline QVariantList alertDelayMenuEntries(std::span<const core::AlertDelayChoice> choices) {
    QVariantList entries;
    for (const auto& choice : choices) {
        entries.append(QVariantMap{{QStringLiteral("label"), qText(choice.label)},
                                   {QStringLiteral("dividerBefore"), choice.dividerBefore}});
    }
    return entries;
}

inline int alertDelayMenuIndex(std::span<const core::AlertDelayChoice> choices, double storedSeconds) {
    const auto index = core::alertDelayChoiceIndex(choices, storedSeconds);
    return index ? static_cast<int>(*index) : -1;
}

// The delay of the entry at `index`; none for an index the menu does not have.
inline std::optional<double> alertDelayMenuSeconds(std::span<const core::AlertDelayChoice> choices, int index) {
    if (index < 0 || index >= static_cast<int>(choices.size())) return std::nullopt;
    return choices[static_cast<std::size_t>(index)].seconds;
}

}  // namespace valdrun
