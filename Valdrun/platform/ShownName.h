#pragma once

#include "Valdrun/platform/Utf8Text.h"

#include "core/NameIsolation.h"

#include <QString>

#include <string_view>

namespace valdrun {

// A name others chose (a Bluetooth device's, a device's on the local
// network), as the windows and alerts show it among their own texts: as it
// is, unless it could reorder them (core::isolatedName).
inline QString shownName(std::string_view name) { return qText(core::isolatedName(name)); }
inline QString shownName(const QString& name) { return shownName(name.toStdString()); }

}  // namespace valdrun
