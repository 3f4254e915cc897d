#include "Valdrun/platform/DataFolder.h"

#include "core/VisibleText.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace valdrun {

std::filesystem::path dataHome() {
    // Byte for byte, as the environment names it: through a QString (as
    // QStandardPaths gives it) a name that is not UTF-8 would become another
    // folder, and two such names one.
    const char* named = std::getenv("XDG_DATA_HOME");
    if (named != nullptr && named[0] == '/') return named;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
    }
    return std::filesystem::path(home) / ".local" / "share";
}

std::optional<QString> dataHomeNotice() {
    const std::filesystem::path folder = dataHome();
    if (core::isUtf8(folder.native())) return std::nullopt;
    const std::string shown = core::visiblePath(folder);
    return QStringLiteral("The data folder %1 has a name that is not UTF-8. Valdrun keeps its files there, as "
                          "named, but does not look for the bridge program in %1/Corvane Valdrun/Bridge: it "
                          "looks in $CORVANE_TARNWICK_PATH, beside the program and in /usr/local/bin and "
                          "/usr/bin instead.")
        .arg(QString::fromStdString(shown));
}

std::filesystem::path dataFolder() { return dataHome() / "Valdrun"; }

std::filesystem::path meshDataFolder() { return dataHome() / "Corvane Valdrun"; }

FolderFound runtimeFolder() {
    // Not QStandardPaths::RuntimeLocation: without the variable, that warns,
    // follows $TMPDIR, which differs between environments, and changes the
    // mode of a folder that it finds open to others.
    // Byte for byte, as the data home is.
    const char* named = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path folder = named != nullptr ? named : "";
    if (folder.is_absolute()) return {folder, {}};
    const std::string name = "valdrun-" + std::to_string(::geteuid());
    FolderFound standIn = privateFolderIn("/tmp", name);
    if (standIn.folder) return standIn;
    const QString unset =
        folder.empty() ? QStringLiteral("$XDG_RUNTIME_DIR is not set")
                       : QStringLiteral("$XDG_RUNTIME_DIR (%1) is not an absolute path")
                             .arg(QString::fromStdString(core::visiblePath(folder)));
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
