/*
 * Runs a script through osascript as a child process, one -e argument per source line, within a
 * time limit, and turns how it ended into a ScriptRunOutcome with the error text trimmed to its
 * message.
 */
#include "Valdrun/platform/OsascriptRunner.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace valdrun {

// When osascript is not on the PATH the path stays empty, and run() reads that as no Messages
// application.
OsascriptRunner::OsascriptRunner(QString program, std::chrono::milliseconds timeLimit)
    : program_(program.isEmpty() ? QStandardPaths::findExecutable("osascript") : std::move(program)),
      timeLimit_(timeLimit) {}

ScriptRunOutcome OsascriptRunner::run(const QString& source) {
    if (program_.isEmpty()) return ScriptRunOutcome::withoutMessages();
    QStringList arguments;
    for (const QString& line : source.split('\n')) arguments << "-e" << line;

    QProcess process;
    // The child's input is the null device, not this process's.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program_, arguments);
    if (!process.waitForStarted()) return ScriptRunOutcome::cannotCreate();
    // A script still running at the limit is killed and reaped, and fails without a message.
    if (!process.waitForFinished(int(timeLimit_.count()))) {
        process.kill();
        process.waitForFinished();
        return ScriptRunOutcome::failure(std::nullopt);
    }
    // A crash or a non-zero exit fails, with whatever message standard error gives.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return ScriptRunOutcome::success();
    return ScriptRunOutcome::failure(errorMessage(QString::fromUtf8(process.readAllStandardError())));
}

std::optional<QString> OsascriptRunner::errorMessage(const QString& standardError) {
    QString message = standardError.trimmed();
    // "<start>:<end>: " locates the error in the source; the kind of error and
    // the trailing error number are not part of the message.
    static const QRegularExpression location(R"(^\d+:\d+:\s*)");
    static const QRegularExpression kind(R"(^(execution|syntax) error:\s*)");
    static const QRegularExpression number(R"(\s*\(-?\d+\)$)");
    message.remove(location);
    message.remove(kind);
    message.remove(number);
    message = message.trimmed();
    // Nothing left once the location, kind and number are removed.
    if (message.isEmpty()) return std::nullopt;
    return message;
}

}  // namespace valdrun
