#include "Valdrun/radio/BridgeProcess.h"

#include "Valdrun/radio/MeshRadioError.h"

#include <QByteArray>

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
    if (process_.state() != QProcess::NotRunning) {
        // At the end of its input the bridge disconnects the radio and exits;
        // QProcess's own destructor would kill it at once.
        process_.closeWriteChannel();
        process_.waitForFinished(2000);
    }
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
