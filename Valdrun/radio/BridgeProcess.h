#pragma once

// One run of the bridge program, `<program> serve --jsonl`, with pipes for its
// standard input, output and error. Its output is cut into lines as it
// arrives; standard error is read and thrown away.
//
// The lines and the exit report are handed on from the event loop, never
// inside QProcess's own signals, so that their receiver may stop this very
// process. Lines come in stream order and always before the exit report.

#include "core/BridgeLineSplitter.h"

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace valdrun {

class BridgeProcess : public QObject {
public:
    using LinesHandler = std::function<void(const std::vector<std::string>& lines)>;
    using ExitHandler = std::function<void()>;

    // How long a bridge is given to exit by itself.
    static constexpr std::chrono::milliseconds gracePeriod{2000};

    // Starts the program. Throws MeshRadioSystemError with the system's text
    // when it cannot be started.
    BridgeProcess(const QString& program, LinesHandler onLines, ExitHandler onExit, QObject* parent = nullptr);
    // Kills a bridge still running; endAll() gives bridges their time first.
    ~BridgeProcess() override;

    // Closes the input of every one of `bridges` and waits until they have
    // exited, all together for at most one grace period, or what the
    // application's quit leaves of its own (deadlineForWaitsAtTheEnd()); those
    // still running then are killed. For the end of the application: blocks
    // meanwhile.
    static void endAll(const QList<BridgeProcess*>& bridges);

    bool isRunning() const { return process_.state() == QProcess::Running; }
    // Queues one line and its line feed for the bridge's input. Returns the
    // system's text when the line cannot be written.
    std::optional<QString> writeLine(std::string_view line);
    // Takes in now what the bridge has written so far, rather than when the
    // event loop next looks; its lines are handed on as usual.
    void takeWrittenOutput();
    // Lets go of the bridge: its lines and its exit are no longer reported, its
    // input is closed and the process is terminated, and killed if it is
    // still running after its grace period. The object deletes itself once
    // the process has exited.
    void stop();

private:
    void readOutput();
    // Kills the process, if it runs, and waits until the system has reaped it.
    void kill();

    QProcess process_;
    core::BridgeLineSplitter splitter_;
    LinesHandler onLines_;
    ExitHandler onExit_;
};

}  // namespace valdrun
