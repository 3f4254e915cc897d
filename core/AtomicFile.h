#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace valdrun::core {

// Whole-file reads and atomic writes for the application's JSON files.
namespace AtomicFile {

// The largest file read() takes unless told otherwise: far below what would
// strain the memory. The stores read less (StoreBounds.h).
inline constexpr std::size_t maximumReadBytes = 64 * 1024 * 1024;

// Reads the whole file. Absent when it does not exist; throws std::system_error
// when it exists but cannot be read, when it is not a regular file (a FIFO, a
// device such as /dev/zero, a folder; code std::errc::invalid_argument), or
// when it holds more than `maximumBytes` (std::errc::file_too_large), which
// is then not read at all. Never waits for a writer: a FIFO is refused at
// once.
std::optional<std::string> read(const std::filesystem::path& path, std::size_t maximumBytes = maximumReadBytes);

// Creates missing folders, writes a temporary file beside `path`, flushes it to
// disk and renames it over `path`, so a reader sees the old or the new file
// whole. When `path` is a symbolic link, the file it leads to (through any
// further links) is replaced in its own folder and the link stays; that folder
// must exist. A link to a missing file makes that file. A replaced file keeps
// its permission bits; a new one gets `newFilePermissions` when given (those
// of a file it stands in for), else those the umask leaves of 0666.
// `beforeReplacing`, when given, runs once the new content is safely on disk,
// just before the rename; what it throws ends the write. Throws
// std::system_error on failure (the old file is then untouched unless
// `beforeReplacing` moved it).
//
// The temporary file is named ".<name>.XXXXXX" (six letters or digits). One
// that a killed writer left behind is removed by the next write of the same
// file once it is a few minutes old, so a writer still at work is not disturbed.
void write(const std::filesystem::path& path, std::string_view contents,
           const std::function<void()>& beforeReplacing = {},
           std::optional<std::filesystem::perms> newFilePermissions = std::nullopt);

// Moves a file that could not be read or decoded out of the way, keeping its
// content, to "<name>.unreadable-<UTC timestamp>" in the same folder (for a
// symbolic link: the file it leads to, in that file's folder), or, when that
// name is taken, "<that name>-2", "-3" and so on. It never replaces a file,
// also when another process moves a file to the same name at the same
// moment. Returns the new path, or absent when there was nothing to move.
// Throws std::system_error when the move fails.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path);

}  // namespace AtomicFile

}  // namespace valdrun::core
