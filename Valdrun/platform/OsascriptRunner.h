#pragma once

#include "Valdrun/platform/MessagesScriptRunner.h"

#include <chrono>

namespace valdrun {

// Runs scripts with the system's `osascript` (macOS), each line of the source
// passed as its own "-e" argument: no shell ever sees the text. Where there is
// no osascript (Linux), there is no Messages application to run them.
class OsascriptRunner final : public MessagesScriptRunner {
public:
    // `program` empty: look for "osascript" on the PATH.
    explicit OsascriptRunner(QString program = {}, std::chrono::milliseconds timeLimit = std::chrono::seconds(30));

    ScriptRunOutcome run(const QString& source) override;

    // The message of an osascript error line: "0:98: execution error:
    // Messages got an error: … (-1728)" gives "Messages got an error: …".
    static std::optional<QString> errorMessage(const QString& standardError);

private:
    QString program_;
    std::chrono::milliseconds timeLimit_;
};

}  // namespace valdrun
