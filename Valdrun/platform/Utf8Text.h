#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace valdrun {

// A UTF-8 text of the core (a label, a status, a name) as a QString.
inline QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace valdrun
