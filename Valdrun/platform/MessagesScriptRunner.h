#pragma once

#include <QString>

#include <optional>

namespace valdrun {

// How running an automation script for the Messages application ended.
struct ScriptRunOutcome {
    enum class Kind {
        succeeded,
        noMessages,  // this computer has no Messages application to run it (not macOS)
        notCreated,  // the script could not be started
        failed,      // the script ran and reported an error
    };
    Kind kind = Kind::succeeded;
    std::optional<QString> message;  // the runner's error message, if it gave one

    static ScriptRunOutcome success() { return {Kind::succeeded, std::nullopt}; }
    static ScriptRunOutcome withoutMessages() { return {Kind::noMessages, std::nullopt}; }
    static ScriptRunOutcome cannotCreate() { return {Kind::notCreated, std::nullopt}; }
    static ScriptRunOutcome failure(std::optional<QString> message) { return {Kind::failed, std::move(message)}; }
};

// Runs AppleScript source text, synchronously, on the calling thread.
class MessagesScriptRunner {
public:
    virtual ~MessagesScriptRunner() = default;
    virtual ScriptRunOutcome run(const QString& source) = 0;
};

}  // namespace valdrun
