#pragma once

#include <QLockFile>
#include <QString>

#include <filesystem>
#include <optional>

namespace valdrun {

// Keeps a second copy of the application off one data folder, so that two
// copies never write over each other's files: a lock file in the folder
// ("Valdrun.lock"), held for as long as this object lives. A lock that a
// process left behind when it died (killed, crashed, the machine restarted)
// is taken over; one held by a running copy never goes stale, however old.
// It holds without any other service.
class InstanceLock {
public:
    enum class Outcome {
        held,           // this process holds it
        heldByAnother,  // a running copy holds it
        failed,         // it could not be had at all (see problem())
    };

    // Makes the folder when it is missing and tries the lock once, without
    // waiting.
    explicit InstanceLock(const std::filesystem::path& folder);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Outcome outcome() const { return outcome_; }
    // The process id of the copy that holds it, when another one does and
    // its lock file says so.
    std::optional<qint64> holder() const { return holder_; }
    // Why the lock could not be had, when it failed.
    const QString& problem() const { return problem_; }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    QLockFile lock_;
    Outcome outcome_ = Outcome::failed;
    std::optional<qint64> holder_;
    QString problem_;
};

}  // namespace valdrun
