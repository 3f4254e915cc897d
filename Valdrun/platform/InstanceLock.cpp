#include "Valdrun/platform/InstanceLock.h"

#include <system_error>

namespace valdrun {

InstanceLock::InstanceLock(const std::filesystem::path& folder)
    : file_(folder / "Valdrun.lock"), lock_(QString::fromStdString(file_.string())) {
    // A running copy holds its lock for as long as it runs: only a lock whose
    // process is gone is stale.
    lock_.setStaleLockTime(0);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        problem_ = QStringLiteral("The folder %1 could not be made: %2.")
                       .arg(QString::fromStdString(folder.string()), QString::fromStdString(error.message()));
        return;
    }
    if (lock_.tryLock(0)) {
        outcome_ = Outcome::held;
        return;
    }
    switch (lock_.error()) {
    case QLockFile::LockFailedError: {
        outcome_ = Outcome::heldByAnother;
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock_.getLockInfo(&pid, &host, &application) && pid > 0) holder_ = pid;
        return;
    }
    case QLockFile::PermissionError:
        problem_ = QStringLiteral("The lock file %1 could not be made: permission denied.")
                       .arg(QString::fromStdString(file_.string()));
        return;
    case QLockFile::NoError:
    case QLockFile::UnknownError:
        problem_ = QStringLiteral("The lock file %1 could not be made.").arg(QString::fromStdString(file_.string()));
        return;
    }
}

}  // namespace valdrun
