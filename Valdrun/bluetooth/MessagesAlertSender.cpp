/*
 * Turns an alert text into a five-line AppleScript for the Messages application, runs it through
 * the given MessagesScriptRunner, and maps the runner's outcome onto MessagesAlertError.
 * errorDescription then turns that error into the sentence shown to the user. Both the recipient
 * and the text are escaped so that neither can leave its quoted string.
 */
#include "Valdrun/bluetooth/MessagesAlertSender.h"

#include <QStringList>

namespace valdrun {

QString MessagesAlertError::errorDescription() const {
    switch (kind) {
    case Kind::missingRecipient: return "Enter an iPhone phone number or Apple Account email address first.";
    case Kind::noMessages: return "Delivery through Messages needs macOS.";
    case Kind::scriptFailed: break;
    }
    // scriptFailed shares this sentence, with its reason appended.
    return "Messages could not send the alert: " + reason;
}

namespace MessagesAlertSender {

QString escaped(const QString& text) {
    QString result = text;
    // The order matters: backslashes added by the later steps must stay single.
    result.replace('\\', "\\\\");
    result.replace('"', "\\\"");
    result.replace('\r', "\\r");
    result.replace('\n', "\\n");
    return result;
}

QString script(const QString& text, const QString& recipient) {
    const QStringList lines{
        QStringLiteral("tell application \"Messages\""),
        QStringLiteral("    set targetService to first service whose service type = iMessage"),
        "    set targetRecipient to buddy \"" + escaped(recipient) + "\" of targetService",
        "    send \"" + escaped(text) + "\" to targetRecipient",
        QStringLiteral("end tell"),
    };
    return lines.join('\n');
}

std::optional<MessagesAlertError> send(const QString& text, const QString& recipient, MessagesScriptRunner& runner) {
    const QString trimmed = recipient.trimmed();
    // Checked before any script is built, so a blank recipient never reaches the runner.
    if (trimmed.isEmpty()) return MessagesAlertError::missingRecipient();
    const auto outcome = runner.run(script(text, trimmed));
    switch (outcome.kind) {
    case ScriptRunOutcome::Kind::succeeded: return std::nullopt;
    case ScriptRunOutcome::Kind::noMessages: return MessagesAlertError::noMessages();
    case ScriptRunOutcome::Kind::notCreated:
        return MessagesAlertError::scriptFailed("The automation script could not be created.");
    case ScriptRunOutcome::Kind::failed: break;
    }
    // A failure without a message reads "Unknown automation error.".
    return MessagesAlertError::scriptFailed(outcome.message.value_or("Unknown automation error."));
}

}  // namespace MessagesAlertSender

}  // namespace valdrun
