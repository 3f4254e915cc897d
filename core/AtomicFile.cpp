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
#include <fstream>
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
// No name a user would choose: a file without it is never removed, whatever
// it looks like.
constexpr std::string_view temporaryMark = ".valdrun-tmp-";

std::string temporaryPrefix(const std::filesystem::path& path) {
    std::string prefix = '.' + path.filename().string();
    prefix += temporaryMark;
    return prefix;
}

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

// Creates a new temporary file beside `path`, for the user alone: what it
// holds may be private until its final mode is known.
posix::UniqueFd createTemporary(const std::filesystem::path& folder, const std::filesystem::path& path,
                                std::string& name) {
    std::random_device entropy;
    std::uniform_int_distribution<std::size_t> letter(0, temporaryLetters.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(temporarySuffixLength, ' ');
        for (auto& c : suffix) c = temporaryLetters[letter(entropy)];
        name = (folder / (temporaryPrefix(path) + suffix)).string();
        posix::UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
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

// The process's umask, read where reading it changes nothing: umask() can
// only be read by setting it, which another thread's new file would see.
// Where it cannot be read (no /proc), the most private one.
mode_t currentUmask() {
    constexpr mode_t mostPrivate = 077;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("Umask:")) continue;
        try {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
        } catch (const std::exception&) {
            return mostPrivate;
        }
    }
    return mostPrivate;
}

// Whether a call's error says that the file system lacks the call, rather
// than that the move is refused.
bool unsupported(int error) {
#if EOPNOTSUPP != ENOTSUP
    if (error == EOPNOTSUPP) return true;
#endif
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;
}

}  // namespace

void createFolders(const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return;
        throw std::system_error(ENOTDIR, std::generic_category(), "Could not create " + folder.string());
    }
    if (errno != ENOENT) throwErrno("Could not create " + folder.string());
    const auto parent = folder.parent_path();
    if (!parent.empty() && parent != folder) createFolders(parent);
    // Made meanwhile by another writer: as good.
    if (::mkdir(folder.c_str(), 0700) != 0 &&
        !(errno == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))) {
        throwErrno("Could not create " + folder.string());
    }
}

const MoveCalls& systemMoveCalls() {
    static const MoveCalls calls{
        [](const char* from, const char* to) {
            return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
        },
        [](const char* from, const char* to) { return ::link(from, to); },
        [](const char* path) { return ::unlink(path); },
        [](const char* from, const char* to) { return ::rename(from, to); },
    };
    return calls;
}

bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                          const MoveCalls& calls) {
    const std::string failed = "Could not move " + from.string() + " aside";
    if (calls.renameNoReplace(from.c_str(), to.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    if (!unsupported(errno)) throwErrno(failed);
    // A hard link is only ever made where no name is.
    if (calls.link(from.c_str(), to.c_str()) == 0) {
        if (calls.unlink(from.c_str()) == 0) return true;
        const int cause = errno;
        calls.unlink(to.c_str());
        errno = cause;
        throwErrno(failed);
    }
    if (errno == EEXIST) return false;
    // Linux answers EPERM for a file system without hard links.
    if (!unsupported(errno) && errno != EPERM) throwErrno(failed);
    // Nor those: a name found free is taken, as the best left.
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error))) return false;
    if (calls.rename(from.c_str(), to.c_str()) != 0) throwErrno(failed);
    return true;
}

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
           const std::function<void()>& beforeReplacing) {
    const auto givenFolder = given.has_parent_path() ? given.parent_path() : std::filesystem::path(".");
    createFolders(givenFolder);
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
        // private stays private); a new one is made as any new file. Set
        // before the file takes its name.
        struct stat existing {};
        const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~currentUmask();
        if (::fchmod(fd.get(), mode) != 0) throwErrno("Could not set permissions of " + temporary);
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

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& given, const MoveCalls& calls) {
    const auto path = followLinks(given);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::nullopt;

    std::string stamp = jsonwire::formatIso8601(std::chrono::system_clock::now());
    std::erase(stamp, ':');  // colons are awkward in file names
    const auto base = path.string() + ".unreadable-" + stamp;
    auto target = std::filesystem::path(base);
    for (int suffix = 2; !moveWithoutReplacing(path, target, calls); ++suffix) {
        target = base + "-" + std::to_string(suffix);
    }
    return target;
}

}  // namespace valdrun::core::AtomicFile
