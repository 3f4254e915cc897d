#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace valdrun {

// The core's UTF-8 texts as the views show them.
inline QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace valdrun
