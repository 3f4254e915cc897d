#include "Valdrun/radio/BridgeLookup.h"

#include "Valdrun/platform/DataFolder.h"

#include "core/VisibleText.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace valdrun {

BridgeSearchPlaces currentBridgeSearchPlaces() {
    BridgeSearchPlaces places;
    places.environmentPath = qEnvironmentVariable("CORVANE_TARNWICK_PATH");
    // A data home whose name is not UTF-8 would become another folder in a
    // QString: not looked in (the start says so, dataHomeNotice()).
    const std::filesystem::path dataHome = valdrun::dataHome();
    if (core::isUtf8(dataHome.native())) places.dataHome = QString::fromStdString(dataHome.native());
    // The kernel's own record of the running program, so no QCoreApplication is
    // needed and any thread may ask.
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) places.executableFolder = QString::fromStdString(program.parent_path().string());
    return places;
}

QStringList bridgeCandidates(const BridgeSearchPlaces& places) {
    QStringList candidates;
    if (!places.environmentPath.isEmpty()) candidates << places.environmentPath;
    if (!places.dataHome.isEmpty()) {
        candidates << QDir(places.dataHome).filePath(QStringLiteral("Corvane Valdrun/Bridge/Tarnwick"));
    }
    if (!places.executableFolder.isEmpty()) {
        const QDir folder(places.executableFolder);
        candidates << folder.filePath(QStringLiteral("Tarnwick"));
        candidates << QDir::cleanPath(folder.filePath(QStringLiteral("../Tarnwick/Tarnwick")));
    }
    candidates << QStringLiteral("/usr/local/bin/corvane-tarnwick") << QStringLiteral("/usr/bin/corvane-tarnwick");
    return candidates;
}

std::optional<QString> firstExecutableFile(const QStringList& paths) {
    for (const auto& path : paths) {
        const QByteArray native = QFile::encodeName(path);
        struct stat info {};
        const bool isFile = ::stat(native.constData(), &info) == 0 && S_ISREG(info.st_mode);
        if (isFile && ::access(native.constData(), X_OK) == 0) return path;
    }
    return std::nullopt;
}

}  // namespace valdrun
