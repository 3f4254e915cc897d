#include "Valdrun/platform/InstanceLock.h"

#include "core/AtomicFile.h"
#include "core/VisibleText.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSysInfo>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace valdrun {

namespace {

// A path in a text for people: every byte shown, none breaking the line.
QString pathText(const std::filesystem::path& path) { return QString::fromStdString(core::visiblePath(path)); }

QString errnoText(int error) { return QString::fromStdString(std::generic_category().message(error)); }

// The runtime folder's lock of one data folder: the same folder, however it
// is written (a link, "..", a trailing "/"), gives the same name.
std::filesystem::path runtimeLockFile(const std::filesystem::path& runtimeFolder,
                                      const std::filesystem::path& dataFolder) {
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(dataFolder, error);
    if (error) canonical = std::filesystem::absolute(dataFolder, error).lexically_normal();
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(canonical.string()), QCryptographicHash::Sha256).toHex();
    return runtimeFolder / ("Valdrun-" + digest.left(16).toStdString() + ".lock");
}

// What the holder writes into a lock file: the lines QLockFile writes.
QByteArray holderText() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' +
           QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// The process id on a lock file's first line, when it holds one.
std::optional<qint64> pidIn(const std::filesystem::path& path) {
    posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    char text[64];
    const ssize_t n = ::read(fd.get(), text, sizeof text);
    if (n <= 0) return std::nullopt;
    const QByteArray firstLine = QByteArray(text, int(n)).split('\n').front();
    bool ok = false;
    const qint64 pid = firstLine.toLongLong(&ok);
    if (!ok || pid <= 0) return std::nullopt;
    return pid;
}

bool isRunning(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }

}  // namespace

InstanceLock::InstanceLock(std::filesystem::path dataFolder, std::optional<std::filesystem::path> runtimeFolder)
    : dataFolder_(std::move(dataFolder)) {
    slots_.push_back({dataFolder_ / "Valdrun.lock", {}, false, {}});
    if (runtimeFolder) slots_.push_back({runtimeLockFile(*runtimeFolder, dataFolder_), {}, false, {}});
    takeAll();
}

InstanceLock::~InstanceLock() {
    for (auto& slot : slots_) release(slot);
}

InstanceLock::Outcome InstanceLock::tryAgain() {
    takeAll();
    return outcome_;
}

std::optional<InstanceLock::Holder> InstanceLock::holder() const {
    if (outcome_ != Outcome::heldByAnother) return std::nullopt;
    const auto busy = std::find_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.busy; });
    if (busy == slots_.end()) return std::nullopt;
    // The runtime folder's file first, which lies on this machine and which
    // the holder could write; the data folder's may be one that it could
    // only lock (a read-only folder, a full disk), naming whoever wrote it
    // last or no one. A runtime file left by a copy that crashed names a
    // process that is gone. The data folder's file is taken at its word: its
    // holder may run on another machine that shares the folder.
    if (slots_.size() > 1) {
        const auto pid = pidIn(slots_.back().path);
        if (pid && isRunning(*pid)) return Holder{busy->path, pid};
    }
    return Holder{busy->path, pidIn(slots_.front().path)};
}

void InstanceLock::takeAll() {
    for (auto& slot : slots_) release(slot);
    problem_.clear();
    bool anyHeld = false;
    for (auto& slot : slots_) {
        take(slot);
        if (slot.busy) {
            // Another copy runs: this one holds nothing, so that it keeps no
            // one else out while it waits or leaves.
            for (auto& other : slots_) release(other);
            slot.busy = true;
            outcome_ = Outcome::heldByAnother;
            return;
        }
        anyHeld = anyHeld || slot.fd.valid();
    }
    if (anyHeld) {
        outcome_ = Outcome::held;
        return;
    }
    outcome_ = Outcome::failed;
    for (const auto& slot : slots_) problem_ += (problem_.isEmpty() ? "" : " ") + slot.problem;
}

void InstanceLock::take(Slot& slot) {
    slot.busy = false;
    slot.problem.clear();
    try {
        core::AtomicFile::createFolders(slot.path.parent_path());
    } catch (const std::system_error&) {
        // A folder that cannot be made leaves the open below to say why.
    }

    // The holder removes its file as it ends; a lock taken on a file that was
    // removed meanwhile guards nothing, so the file is opened anew.
    for (int attempt = 0; attempt < 10; ++attempt) {
        constexpr int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        posix::UniqueFd fd(::open(slot.path.c_str(), O_RDWR | O_CREAT | flags, 0644));
        bool writable = fd.valid();
        // An existing file that cannot be written (a read-only folder) still
        // takes a lock.
        if (!fd.valid() && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            fd.reset(::open(slot.path.c_str(), O_RDONLY | flags));
        }
        if (!fd.valid()) {
            slot.problem =
                QStringLiteral("The lock file %1 could not be made: %2.").arg(pathText(slot.path), errnoText(errno));
            return;
        }
        struct stat opened {};
        if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
            slot.problem = QStringLiteral("The lock file %1 is not a regular file.").arg(pathText(slot.path));
            return;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                slot.busy = true;
            } else {
                slot.problem = QStringLiteral("The lock file %1 could not be locked: %2.")
                                   .arg(pathText(slot.path), errnoText(errno));
            }
            return;
        }
        struct stat current {};
        if (::stat(slot.path.c_str(), &current) != 0 || current.st_dev != opened.st_dev ||
            current.st_ino != opened.st_ino) {
            continue;
        }
        if (writable) {
            // For people and earlier versions only: the kernel's lock is what counts.
            const QByteArray text = holderText();
            if (::ftruncate(fd.get(), 0) == 0) {
                [[maybe_unused]] const auto written = ::pwrite(fd.get(), text.constData(), size_t(text.size()), 0);
            }
        }
        slot.fd = std::move(fd);
        return;
    }
    slot.busy = true;  // another process keeps making and removing it
}

void InstanceLock::release(Slot& slot) {
    if (!slot.fd.valid()) return;
    // Removed while still locked: a copy that opened it meanwhile finds its
    // lock on a removed file and opens the new one (take()).
    ::unlink(slot.path.c_str());
    slot.fd.reset();
}

}  // namespace valdrun
