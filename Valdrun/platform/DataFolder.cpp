#include "Valdrun/platform/DataFolder.h"

#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace valdrun {

namespace {

std::filesystem::path dataHome() {
    // GenericDataLocation, not AppDataLocation: the latter adds organisation and
    // application names of its own.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

}  // namespace

std::filesystem::path dataFolder() { return dataHome() / "Valdrun"; }

std::filesystem::path meshDataFolder() { return dataHome() / "Corvane Valdrun"; }

std::optional<std::filesystem::path> runtimeFolder() {
    // Not QStandardPaths::RuntimeLocation: without the variable, that warns,
    // follows $TMPDIR, which differs between environments, and changes the
    // mode of a folder that it finds open to others.
    const std::filesystem::path folder = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    if (folder.is_absolute()) return folder;
    return privateFolderIn("/tmp", "valdrun-" + std::to_string(::geteuid()));
}

std::optional<std::filesystem::path> privateFolderIn(const std::filesystem::path& parent, const std::string& name) {
    const std::filesystem::path folder = parent / name;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) return std::nullopt;
    const bool ours = S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
    if (!ours) return std::nullopt;
    return folder;
}

}  // namespace valdrun
