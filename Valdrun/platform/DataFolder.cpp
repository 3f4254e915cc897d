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

}  // namespace valdrun
