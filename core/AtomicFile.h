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

// Creates `folder` and any of its parents that are missing, each new one
// mode 0700 (as the umask leaves it): only the user may look into what the
// application keeps. A folder that exists keeps its mode. Throws
// std::system_error when one cannot be made, or a file stands in its place.
void createFolders(const std::filesystem::path& folder);

// Creates missing folders (createFolders), writes a temporary file beside
// `path`, flushes it to disk and renames it over `path`, so a reader sees the
// old or the new file whole. When `path` is a symbolic link, the file it leads
// to (through any further links) is replaced in its own folder and the link
// stays; that folder must exist. A link to a missing file makes that file. A
// replaced file keeps its permission bits (also when `beforeReplacing` moved
// it aside); a new one gets those the umask leaves of 0666. The temporary
// file is the user's alone until it gets those bits, just before it takes the
// file's name, so a private file's content is never open to others.
// `beforeReplacing`, when given, runs once the new content is safely on disk,
// just before the rename; what it throws ends the write. Throws
// std::system_error on failure (the old file is then untouched unless
// `beforeReplacing` moved it).
//
// The temporary file is named ".<name>.valdrun-tmp-XXXXXX" (six letters or
// digits). One that a killed writer left behind is removed by the next write
// of the same file once it is a few minutes old, so a writer still at work is
// not disturbed. No other file is ever removed: only a name that carries
// that mark.
void write(const std::filesystem::path& path, std::string_view contents,
           const std::function<void()>& beforeReplacing = {});

// The system calls that move a file without replacing another, each as the
// C library's (-1 and errno on failure). A test puts its own in their place
// to play a file system that lacks one.
struct MoveCalls {
    std::function<int(const char* from, const char* to)> renameNoReplace;  // renameat2(…, RENAME_NOREPLACE)
    std::function<int(const char* from, const char* to)> link;
    std::function<int(const char* path)> unlink;
    std::function<int(const char* from, const char* to)> rename;
};

// Those of the system.
const MoveCalls& systemMoveCalls();

// Gives `from` the name `to` unless a file of that name exists: returns false
// then, and nothing changes. It tries, in turn, each way that the file system
// may lack, going on to the next when it answers that it lacks it (EINVAL,
// ENOSYS, ENOTSUP; EPERM for a hard link):
// - A rename that refuses to replace (Linux's usual local file systems, and
//   FUSE ones that offer it): one step. It never replaces a file, nor loses
//   one, whatever other processes do at the same moment.
// - A hard link at `to`, then `from` removed (some network and FUSE file
//   systems): a link is only ever made where no name is, so it never replaces
//   a file; but a file that another process puts in `from`'s place between
//   the two steps is the one removed.
// - A look whether `to` is free, then a rename (file systems with neither,
//   such as some FUSE ones): a file that another process gives the name `to`
//   between the look and the rename is replaced.
// Throws std::system_error when the move fails for another cause (no
// permission, a read-only file system, a full disk, no such file).
bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                          const MoveCalls& calls = systemMoveCalls());

// Moves a file that could not be read or decoded out of the way, keeping its
// content, to "<name>.unreadable-<UTC timestamp>" in the same folder (for a
// symbolic link: the file it leads to, in that file's folder), or, when that
// name is taken, "<that name>-2", "-3" and so on (moveWithoutReplacing, which
// says how far that holds when another process moves files at the same
// moment). Returns the new path, or absent when there was nothing to move.
// Throws std::system_error when the move fails.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path,
                                               const MoveCalls& calls = systemMoveCalls());

}  // namespace AtomicFile

}  // namespace valdrun::core
