#pragma once

#include "Valdrun/platform/MessagesScriptRunner.h"

#include <QString>

#include <optional>

namespace valdrun {

// Why an alert could not be handed to the Messages application.
struct MessagesAlertError {
    enum class Kind {
        scriptFailed,
        missingRecipient,
        noMessages,  // this computer has no Messages application (it needs macOS)
    };
    Kind kind = Kind::scriptFailed;
    QString reason;  // for scriptFailed

    static MessagesAlertError scriptFailed(QString reason) { return {Kind::scriptFailed, std::move(reason)}; }
    static MessagesAlertError missingRecipient() { return {Kind::missingRecipient, {}}; }
    static MessagesAlertError noMessages() { return {Kind::noMessages, {}}; }

    // The sentence shown to the user.
    QString errorDescription() const;

    friend bool operator==(const MessagesAlertError&, const MessagesAlertError&) = default;
};

// Sends an alert as an iMessage by having the Messages application run a
// small script. Keeps no state and never retries.
namespace MessagesAlertSender {

// Makes text safe inside a double-quoted AppleScript string: backslashes are
// doubled first, then double quotes, carriage returns and line feeds get a
// backslash escape. Nothing else changes.
QString escaped(const QString& text);

// The five-line script that sends `text` to `recipient` (both unescaped).
QString script(const QString& text, const QString& recipient);

// Sends `text` to `recipient` (trimmed of white space and line breaks first;
// the text itself is sent as it is). Absent on success.
std::optional<MessagesAlertError> send(const QString& text, const QString& recipient, MessagesScriptRunner& runner);

}  // namespace MessagesAlertSender

}  // namespace valdrun
