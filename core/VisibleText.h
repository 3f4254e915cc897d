#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace valdrun::core {

// `bytes` as one line of UTF-8 that shows every byte: a file name on Linux
// may hold any byte but '/' and NUL, so a path written into a text could
// otherwise break a line, move the cursor or forge a sentence of its own.
// Printable UTF-8 stays as it is; a backslash becomes "\\"; tab, line feed
// and carriage return become "\t", "\n" and "\r"; every other control (C0,
// DEL, C1) and the line and paragraph separators become "\xNN" (one byte)
// or "\uNNNN" (one character); a byte that is not part of valid UTF-8
// becomes "\xNN". Texts that hold paths are escaped whole with this.
std::string visibleText(std::string_view bytes);

// Whether `bytes` are valid UTF-8 throughout, as a QString takes them without
// a loss.
bool isUtf8(std::string_view bytes);

// visibleText() of a path's bytes.
inline std::string visiblePath(const std::filesystem::path& path) { return visibleText(path.native()); }

}  // namespace valdrun::core
