#include "core/AtomicFile.h"

#include "jsonwire/Instant.h"
#include "posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>

namespace valdrun::core::AtomicFile {

namespace {

[[noreturn]] void throwErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void writeAll(int fd, std::string_view bytes, const std::string& what) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno(what);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void syncFolder(const std::filesystem::path& folder) {
    posix::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());  // best effort: the rename is already done
}

// A writer at work touches its temporary file all along; one this old was left
// by a writer that was killed.
constexpr auto staleAfter = std::chrono::minutes(5);
constexpr std::string_view temporaryLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t temporarySuffixLength = 6;

std::string temporaryPrefix(const std::filesystem::path& path) { return '.' + path.filename().string() + '.'; }

bool isTemporaryOf(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + temporarySuffixLength || !name.starts_with(prefix)) return false;
    return name.find_first_not_of(temporaryLetters, prefix.size()) == std::string::npos;
}

// Best effort: a folder that cannot be listed only keeps its litter.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const std::string prefix = temporaryPrefix(path);
    const auto cutoff = std::filesystem::file_time_type::clock::now() - staleAfter;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        if (!isTemporaryOf(name, prefix) || !it->is_regular_file(error)) continue;
        const auto modified = it->last_write_time(error);
        if (!error && modified < cutoff) ::unlink(it->path().c_str());
        error.clear();
    }
}

// Creates a new temporary file beside `path`. Its mode is 0666 as the umask
// leaves it, as for any new file.
posix::UniqueFd createTemporary(const std::filesystem::path& folder, const std::filesystem::path& path,
                                std::string& name) {
    std::random_device entropy;
    std::uniform_int_distribution<std::size_t> letter(0, temporaryLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(temporarySuffixLength, ' ');
        for (auto& c : suffix) c = temporaryLetters[letter(entropy)];
        name = (folder / (temporaryPrefix(path) + suffix)).string();
        posix::UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() >= 0 || errno != EEXIST) {
            if (fd.get() < 0) throwErrno("Could not create a temporary file in " + folder.string());
            return fd;
        }
    }
    throwErrno("Could not create a temporary file in " + folder.string());
}

// The file that `path` stands for: `path` itself, or where its symbolic links
// lead (a relative link counts from the link's own folder). A link whose
// target is missing leads there all the same, so the file is made there.
std::filesystem::path followLinks(std::filesystem::path path) {
    // The kernel's own limit for a chain of links.
    constexpr int mostLinks = 40;
    for (int followed = 0;; ++followed) {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(path, error);
        if (error || !std::filesystem::is_symlink(status)) return path;
        if (followed == mostLinks) {
            throw std::system_error(ELOOP, std::generic_category(), "Could not follow " + path.string());
        }
        const auto target = std::filesystem::read_symlink(path, error);
        if (error) throw std::system_error(error, "Could not follow " + path.string());
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
}

// Gives `from` the name `to` unless a file of that name exists: false then,
// and nothing changes. Throws std::system_error when the move fails.
bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    const std::string failed = "Could not move " + from.string() + " aside";
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // A file system that cannot rename without replacing: a hard link is
    // only ever made where no name is.
    if (errno != EINVAL && errno != ENOSYS) throwErrno(failed);
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return true;
        const int cause = errno;
        ::unlink(to.c_str());
        errno = cause;
        throwErrno(failed);
    }
    if (errno == EEXIST) return false;
    // Nor hard links (FAT): a name found free is taken, as the best left.
    if (errno != EPERM && errno != ENOTSUP) throwErrno(failed);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error))) return false;
    if (::rename(from.c_str(), to.c_str()) != 0) throwErrno(failed);
    return true;
}

}  // namespace

std::optional<std::string> read(const std::filesystem::path& path, std::size_t maximumBytes) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
    // come; with it, the open returns at once and the type check below turns
    // the FIFO away. Nothing here can become the controlling terminal.
    posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        throwErrno("Could not open " + path.string());
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) throwErrno("Could not open " + path.string());
    // A device (/dev/zero, a terminal), a FIFO, a socket or a folder is no
    // store: read, it could block or never end.
    if (!S_ISREG(status.st_mode)) {
        throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                path.string() + " is not a regular file");
    }
    if (status.st_size > std::int64_t(maximumBytes)) {
        throw std::system_error(std::make_error_code(std::errc::file_too_large), "Could not read " + path.string());
    }
    std::string contents;
    contents.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno("Could not read " + path.string());
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same bound.
        if (contents.size() + static_cast<std::size_t>(n) > maximumBytes) {
            throw std::system_error(std::make_error_code(std::errc::file_too_large),
                                    "Could not read " + path.string());
        }
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    return contents;
}

void write(const std::filesystem::path& given, std::string_view contents,
           const std::function<void()>& beforeReplacing, std::optional<std::filesystem::perms> newFilePermissions) {
    const auto givenFolder = given.has_parent_path() ? given.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::create_directories(givenFolder, error);
    if (error) throw std::system_error(error, "Could not create " + givenFolder.string());
    // Renaming over a link would put a file in its place and leave what it
    // leads to stale: the file it leads to is replaced instead, in its own
    // folder, which is not made when missing (a drive that is not there).
    const auto path = followLinks(given);
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    removeStaleTemporaries(folder, path);

    std::string temporary;
    posix::UniqueFd fd = createTemporary(folder, path, temporary);
    try {
        writeAll(fd.get(), contents, "Could not write " + temporary);
        // A replaced file keeps its permissions (a history the user made
        // private stays private), and so does a new one that stands in for
        // a file moved away.
        struct stat existing {};
        std::optional<mode_t> mode;
        if (::stat(path.c_str(), &existing) == 0) {
            mode = existing.st_mode & 07777;
        } else if (newFilePermissions) {
            mode = static_cast<mode_t>(*newFilePermissions & std::filesystem::perms::mask);
        }
        if (mode && ::fchmod(fd.get(), *mode) != 0) throwErrno("Could not set permissions of " + temporary);
        if (::fsync(fd.get()) != 0) throwErrno("Could not flush " + temporary);
        if (::close(fd.release()) != 0) throwErrno("Could not close " + temporary);
        if (beforeReplacing) beforeReplacing();
        if (::rename(temporary.c_str(), path.c_str()) != 0) throwErrno("Could not replace " + path.string());
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(folder);
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& given) {
    const auto path = followLinks(given);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::nullopt;

    std::string stamp = jsonwire::formatIso8601(std::chrono::system_clock::now());
    std::erase(stamp, ':');  // colons are awkward in file names
    const auto base = path.string() + ".unreadable-" + stamp;
    auto target = std::filesystem::path(base);
    for (int suffix = 2; !moveWithoutReplacing(path, target); ++suffix) {
        target = base + "-" + std::to_string(suffix);
    }
    return target;
}

}  // namespace valdrun::core::AtomicFile
