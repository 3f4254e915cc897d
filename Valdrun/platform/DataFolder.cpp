#include "Valdrun/platform/DataFolder.h"

#include <QStandardPaths>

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
    // Not QStandardPaths::RuntimeLocation: without the variable, that warns
    // and makes up a folder in /tmp.
    const std::filesystem::path folder = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

}  // namespace valdrun
