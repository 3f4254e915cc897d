#include "Valdrun/platform/DataFolder.h"

#include <QStandardPaths>

namespace valdrun {

std::filesystem::path dataFolder() {
    // GenericDataLocation, not AppDataLocation: the latter adds organisation and
    // application names of its own.
    const auto base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(base.toStdString()) / "Valdrun";
}

}  // namespace valdrun
