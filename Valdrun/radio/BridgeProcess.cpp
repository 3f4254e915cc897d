#include "Valdrun/radio/BridgeProcess.h"

#include "Valdrun/platform/ProcessEnd.h"
#include "Valdrun/radio/MeshRadioError.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QTimer>

#include <utility>

namespace valdrun {

BridgeProcess::BridgeProcess(const QString& program, LinesHandler onLines, ExitHandler onExit, QObject* parent)
    : QObject(parent), onLines_(std::move(onLines)), onExit_(std::move(onExit)) {
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, this, &BridgeProcess::readOutput);
    QObject::connect(&process_, &QProcess::readyReadStandardError, this,
                     [this] { process_.readAllStandardError(); });
    // Queued, so it runs after the lines of the process's last output.
    QObject::connect(
        &process_, &QProcess::finished, this,
        [this] {
            // A copy: the handler may stop this process, which drops onExit_.
            if (const auto handler = onExit_) handler();
        },
        Qt::QueuedConnection);

    process_.setProgram(program);
    process_.setArguments({QStringLiteral("serve"), QStringLiteral("--jsonl")});
    process_.start();
    // Only waits until the program has been executed or has failed to be, so
    // that a start is known to have worked before anything is written to it.
    if (!process_.waitForStarted(-1)) {
        const QString reason = process_.errorString();
        QObject::disconnect(&process_, nullptr, this, nullptr);
        throw MeshRadioSystemError(reason);
    }
}

BridgeProcess::~BridgeProcess() {
    QObject::disconnect(&process_, nullptr, this, nullptr);
    kill();
}

void BridgeProcess::endAll(const QList<BridgeProcess*>& bridges) {
    // At the end of its input a bridge disconnects the radio and exits; the
    // waits share one deadline, so that quitting never takes longer than one
    // grace period, however many bridges are still ending; at the
    // application's quit, what is left of the quit's own, which began earlier.
    for (BridgeProcess* bridge : bridges) {
        QObject::disconnect(&bridge->process_, nullptr, bridge, nullptr);
        bridge->onLines_ = nullptr;
        bridge->onExit_ = nullptr;
        bridge->process_.closeWriteChannel();
    }
    const QDeadlineTimer deadline = deadlineForWaitsAtTheEnd(gracePeriod);
    for (BridgeProcess* bridge : bridges) {
        if (bridge->process_.state() != QProcess::NotRunning) {
            bridge->process_.waitForFinished(int(deadline.remainingTime()));
        }
    }
    for (BridgeProcess* bridge : bridges) bridge->kill();
}

void BridgeProcess::kill() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished();
}

std::optional<QString> BridgeProcess::writeLine(std::string_view line) {
    QByteArray bytes(line.data(), qsizetype(line.size()));
    bytes.append('\n');
    if (process_.write(bytes) != bytes.size()) return process_.errorString();
    return std::nullopt;
}

void BridgeProcess::stop() {
    onLines_ = nullptr;
    onExit_ = nullptr;
    process_.closeWriteChannel();
    if (process_.state() == QProcess::NotRunning) {
        deleteLater();
        return;
    }
    QObject::connect(&process_, &QProcess::finished, this, &QObject::deleteLater);
    process_.terminate();
    // A bridge that ignores the request is killed once its time is up; the
    // event loop goes on meanwhile.
    QTimer::singleShot(gracePeriod, this, [this] { process_.kill(); });
}

void BridgeProcess::takeWrittenOutput() {
    // Reads what the pipe holds without waiting; readOutput() runs for it.
    if (process_.state() == QProcess::Running) process_.waitForReadyRead(0);
}

void BridgeProcess::readOutput() {
    const QByteArray chunk = process_.readAllStandardOutput();
    auto lines = splitter_.append(std::string_view(chunk.constData(), std::size_t(chunk.size())));
    if (lines.empty() || !onLines_) return;
    QMetaObject::invokeMethod(
        this,
        [this, lines = std::move(lines)] {
            if (const auto handler = onLines_) handler(lines);
        },
        Qt::QueuedConnection);
}

}  // namespace valdrun
