#include "Valdrun/platform/DataFolder.h"

#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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

FolderFound runtimeFolder() {
    // Not QStandardPaths::RuntimeLocation: without the variable, that warns,
    // follows $TMPDIR, which differs between environments, and changes the
    // mode of a folder that it finds open to others.
    const QString variable = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const std::filesystem::path folder = variable.toStdString();
    if (folder.is_absolute()) return {folder, {}};
    const std::string name = "valdrun-" + std::to_string(::geteuid());
    FolderFound standIn = privateFolderIn("/tmp", name);
    if (standIn.folder) return standIn;
    const QString unset = variable.isEmpty()
                              ? QStringLiteral("$XDG_RUNTIME_DIR is not set")
                              : QStringLiteral("$XDG_RUNTIME_DIR (%1) is not an absolute path").arg(variable);
    standIn.whyNot = QStringLiteral("%1, and /tmp/%2, which stands in for it, %3")
                         .arg(unset, QString::fromStdString(name), standIn.whyNot);
    return standIn;
}

FolderFound privateFolderIn(const std::filesystem::path& parent, const std::string& name) {
    const std::filesystem::path folder = parent / name;
    struct stat status {};
    if ((::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) || ::lstat(folder.c_str(), &status) != 0) {
        return {std::nullopt, QStringLiteral("could not be made: %1")
                                  .arg(QString::fromStdString(std::generic_category().message(errno)))};
    }
    // A link could lead anywhere, to a folder that another user may change
    // the next moment.
    if (S_ISLNK(status.st_mode)) return {std::nullopt, QStringLiteral("is a symbolic link")};
    if (!S_ISDIR(status.st_mode)) return {std::nullopt, QStringLiteral("is not a folder")};
    if (status.st_uid != ::geteuid()) {
        return {std::nullopt, QStringLiteral("belongs to another user (user ID %1)").arg(status.st_uid)};
    }
    if ((status.st_mode & 077) != 0) {
        return {std::nullopt, QStringLiteral("is open to other users (mode %1)")
                                  .arg(QString::number(status.st_mode & 07777, 8).rightJustified(4, u'0'))};
    }
    return {folder, {}};
}

}  // namespace valdrun
