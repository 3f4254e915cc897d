#pragma once

#include "posix/UniqueFd.h"

#include <QString>
#include <QtGlobal>

#include <filesystem>
#include <optional>
#include <vector>

namespace valdrun {

// Keeps a second copy of the application off one data folder, so that two
// copies never write over each other's files. A copy holds an advisory
// kernel lock (flock) on the lock file "Valdrun.lock" in the folder for as
// long as it runs, and one on a lock file in the runtime folder
// (runtimeFolder()) named after the data folder, which guards the data
// where the folder itself cannot hold a lock (a read-only mount: the
// monitors' files live beside it and may still be writable). The kernel lets
// go of both when the process ends however it ends, so a lock file that no
// running process holds (left by a crash, restored from a backup, made on
// another machine, empty or damaged) never keeps a copy from starting.
//
// The lock files name their holder the way QLockFile does (process id,
// program name, host name, machine id, boot id, one a line), for people and
// for earlier versions of the application, which went by that text; a copy
// that ends cleanly removes its files.
class InstanceLock {
public:
    enum class Outcome {
        held,           // this process holds it
        heldByAnother,  // a running copy holds it
        failed,         // no lock could be had at all (see problem())
    };

    // Who holds the lock, when another copy does.
    struct Holder {
        std::filesystem::path file;  // the lock file it holds
        std::optional<qint64> pid;   // its process id, when a lock file says so
    };

    // Makes the data folder when it is missing and tries the locks once,
    // without waiting. Without a runtime folder, only the data folder's lock
    // guards.
    InstanceLock(std::filesystem::path dataFolder, std::optional<std::filesystem::path> runtimeFolder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries once more, when another copy held it (it may have ended since).
    // Returns the new outcome.
    Outcome tryAgain();

    Outcome outcome() const { return outcome_; }
    // Who holds it, read afresh from the lock files, when another copy does.
    std::optional<Holder> holder() const;
    // Why no lock could be had, when it failed.
    const QString& problem() const { return problem_; }
    // The data folder's lock file.
    const std::filesystem::path& file() const { return slots_.front().path; }

private:
    struct Slot {
        std::filesystem::path path;
        posix::UniqueFd fd;  // open, and locked by this process, while held
        bool busy = false;   // another process holds it
        QString problem;     // why it could not be had, when it could not
    };

    void takeAll();
    void take(Slot& slot);
    void release(Slot& slot);

    std::filesystem::path dataFolder_;
    std::vector<Slot> slots_;  // the data folder's first, then the runtime folder's
    Outcome outcome_ = Outcome::failed;
    QString problem_;
};

}  // namespace valdrun
