#include "core/AtomicFile.h"

#include "jsonwire/Instant.h"
#include "posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>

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

}  // namespace

std::optional<std::string> read(const std::filesystem::path& path) {
    posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        throwErrno("Could not open " + path.string());
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno("Could not read " + path.string());
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    return contents;
}

void write(const std::filesystem::path& path, std::string_view contents) {
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::system_error(error, "Could not create " + folder.string());

    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    posix::UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) throwErrno("Could not create a temporary file in " + folder.string());
    try {
        writeAll(fd.get(), contents, "Could not write " + temporary);
        if (::fchmod(fd.get(), 0644) != 0) throwErrno("Could not set permissions of " + temporary);
        if (::fsync(fd.get()) != 0) throwErrno("Could not flush " + temporary);
        if (::close(fd.release()) != 0) throwErrno("Could not close " + temporary);
        if (::rename(temporary.c_str(), path.c_str()) != 0) throwErrno("Could not replace " + path.string());
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(folder);
}

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return std::nullopt;

    std::string stamp = jsonwire::formatIso8601(std::chrono::system_clock::now());
    std::erase(stamp, ':');  // colons are awkward in file names
    const auto base = path.string() + ".unreadable-" + stamp;
    auto target = std::filesystem::path(base);
    for (int suffix = 2; std::filesystem::exists(std::filesystem::symlink_status(target, error)); ++suffix) {
        target = base + "-" + std::to_string(suffix);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) throwErrno("Could not move " + path.string() + " aside");
    return target;
}

}  // namespace valdrun::core::AtomicFile
