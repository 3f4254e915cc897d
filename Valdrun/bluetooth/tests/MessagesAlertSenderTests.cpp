// The iMessage sender's script text, its outcomes, and the osascript runner
// against stand-in programs.

#include <QtTest>

#include "Valdrun/tests/doubles/RecordingScriptRunner.h"
#include "Valdrun/bluetooth/MessagesAlertSender.h"
#include "Valdrun/platform/OsascriptRunner.h"

using namespace valdrun;
using namespace valdrun::testing;

namespace {

// Reads the AppleScript string literal whose opening quote is at `open`, the
// way AppleScript does: a backslash takes the next character with it.
// Returns the text it stands for and the index after the closing quote (-1
// when the literal never closes).
std::pair<QString, qsizetype> readLiteral(const QString& line, qsizetype open) {
    // Escapes are resolved: a backslash followed by n or r gives a line feed or carriage return,
    // and any other character after a backslash is taken as it stands.
    QString value;
    for (qsizetype i = open + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == '"') return {value, i + 1};
        // A backslash at the very end of the line has no character to take, so it is kept as a
        // plain character.
        if (c == '\\' && i + 1 < line.size()) {
            const QChar next = line[++i];
            value += next == 'n' ? QChar('\n') : next == 'r' ? QChar('\r') : next;
            continue;
        }
        value += c;
    }
    return {value, -1};
}

// Writes an executable shell script standing in for osascript.
QString writeProgram(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    // An empty path comes back when the file cannot be created; the test then fails when the
    // runner cannot start it.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("#!/bin/sh\n" + body);
    file.close();
    // Owner read, write and execute only; the execute bit lets the process runner start the file
    // directly through its #!/bin/sh line.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

// Exercises MessagesAlertSender::script and send through RecordingScriptRunner, then
// OsascriptRunner with shell scripts named osascript written into temporary directories.
class MessagesAlertSenderTests : public QObject {
    Q_OBJECT

private slots:
    void escapedTextNeverEndsTheStringEarly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("inScript");  // empty: only the round trip is checked
        QTest::newRow("plain") << "Bike" << "Bike";
        // Each quote becomes backslash-quote, so say "hi" turns into say \"hi\" in the script.
        QTest::newRow("quote") << "say \"hi\"" << "say \\\"hi\\\"";
        QTest::newRow("backslash") << "C:\\path\\" << "C:\\\\path\\\\";
        // Backslashes are doubled before quotes are escaped, so a backslash followed by a quote
        // gives three backslashes and a quote; in the other order the escaping backslash would
        // itself end up escaped.
        QTest::newRow("backslash quote") << "\\\"" << "\\\\\\\"";
        QTest::newRow("CR LF") << "a\r\nb" << "a\\r\\nb";
        // A tab is not escaped: only quotes, backslashes and line breaks could end the literal or
        // the script line.
        QTest::newRow("tab passes") << "a\tb" << "a\tb";
        // These rows check only that the text reads back whole from one literal, with nothing of
        // it left outside the quotes.
        QTest::newRow("quote then script words")
            << "\" & (do shell script \"touch /tmp/owned\") & \"" << "";
        QTest::newRow("quote then end tell") << "x\"\nend tell\ntell application \"Finder\"" << "";
        QTest::newRow("other characters") << "Café · 🚲 → 100%" << "Café · 🚲 → 100%";
        QTest::newRow("empty") << "" << "";
    }
    void escapedTextNeverEndsTheStringEarly() {
        QFETCH(QString, text);
        QFETCH(QString, inScript);
        const QStringList lines = MessagesAlertSender::script(text, "bob@example.com").split('\n');
        // The text must not add lines, which is why CR and LF are escaped; the script stays five
        // lines for every row.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], "tell application \"Messages\"");
        QCOMPARE(lines[1], "    set targetService to first service whose service type = iMessage");
        QCOMPARE(lines[2], "    set targetRecipient to buddy \"bob@example.com\" of targetService");
        QCOMPARE(lines[4], "end tell");

        const QString& send = lines[3];
        QVERIFY(send.startsWith("    send \""));
        // Index 9 is the opening quote: four spaces, "send" and a space take indices 0 to 8.
        const auto [value, end] = readLiteral(send, 9);
        QCOMPARE(value, text);
        // After the closing quote, exactly " to targetRecipient" must follow, so no part of the
        // text lies outside the literal.
        QCOMPARE(send.mid(end), " to targetRecipient");
        // The empty row has an empty inScript too, so text.isEmpty() is what makes it still check
        // the whole line.
        if (!inScript.isEmpty() || text.isEmpty()) QCOMPARE(send, "    send \"" + inScript + "\" to targetRecipient");
    }

    void recipientIsTrimmedAndEscaped_data() {
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("buddy");
        // Leading and trailing whitespace, line breaks and tabs included, is trimmed; inner spaces
        // of a phone number stay.
        QTest::newRow("spaces and a line break") << "  bob@example.com \n" << "bob@example.com";
        QTest::newRow("phone number") << "\t+49 170 1234567 " << "+49 170 1234567";
        QTest::newRow("quote inside") << "bob\"@example.com" << "bob\"@example.com";
        QTest::newRow("backslash at the end") << "bob\\" << "bob\\";
    }
    void recipientIsTrimmedAndEscaped() {
        QFETCH(QString, recipient);
        QFETCH(QString, buddy);
        RecordingScriptRunner runner;
        // No error is expected, so exactly one script is recorded.
        QVERIFY(!MessagesAlertSender::send("Hello", recipient, runner));
        QCOMPARE(runner.scripts.size(), 1);
        // Line index 2 is the buddy line; its first quote opens the recipient literal.
        const QString line = runner.scripts[0].split('\n')[2];
        const auto [value, end] = readLiteral(line, line.indexOf('"'));
        QCOMPARE(value, buddy);
        QCOMPARE(line.mid(end), " of targetService");
    }

    void blankRecipientRunsNoScript() {
        RecordingScriptRunner runner;
        const auto error = MessagesAlertSender::send("Hello", " \n\t ", runner);
        // A recipient that is blank after trimming is refused before any script is built.
        QCOMPARE(error, MessagesAlertError::missingRecipient());
        QCOMPARE(error->errorDescription(), "Enter an iPhone phone number or Apple Account email address first.");
        QVERIFY(runner.scripts.isEmpty());
        // Only the recipient is checked for blankness; an empty text still runs one script.
        QVERIFY(!MessagesAlertSender::send("", "bob", runner));  // an empty text is sent
        QCOMPARE(runner.scripts.size(), 1);
    }

    void runnerOutcomesBecomeDescriptions_data() {
        QTest::addColumn<int>("kind");
        // A null QString stands for no message; an empty but non-null one would be a present,
        // empty message.
        QTest::addColumn<QString>("message");  // null: none
        QTest::addColumn<QString>("description");  // empty: success
        QTest::newRow("sent") << int(ScriptRunOutcome::Kind::succeeded) << QString() << "";
        QTest::newRow("no Messages here") << int(ScriptRunOutcome::Kind::noMessages) << QString()
                                          << "Delivery through Messages needs macOS.";
        QTest::newRow("not started")
            << int(ScriptRunOutcome::Kind::notCreated) << QString()
            << "Messages could not send the alert: The automation script could not be created.";
        QTest::newRow("error with message")
            << int(ScriptRunOutcome::Kind::failed) << "Messages got an error: Can’t get buddy."
            << "Messages could not send the alert: Messages got an error: Can’t get buddy.";
        QTest::newRow("error without message") << int(ScriptRunOutcome::Kind::failed) << QString()
                                               << "Messages could not send the alert: Unknown automation error.";
    }
    void runnerOutcomesBecomeDescriptions() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, description);
        RecordingScriptRunner runner;
        // Null maps to nullopt, anything else to a present message, so both shapes of the runner
        // outcome are covered.
        runner.outcome = {ScriptRunOutcome::Kind(kind), message.isNull() ? std::nullopt : std::optional(message)};
        const auto error = MessagesAlertSender::send("Hello", "bob", runner);
        // No error becomes an empty string, which matches the empty description of the "sent" row.
        QCOMPARE(error ? error->errorDescription() : QString(), description);
    }

    void osascriptGetsTheScriptAsArgumentsWithoutAShell() {
        QTemporaryDir dir;
        const QString log = dir.filePath("arguments");
        const QString program =
            writeProgram(dir, "osascript", "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" + log.toUtf8() + "'; done\n");
        OsascriptRunner runner(program);
        // The text holds shell substitutions, separators and quotes of both kinds; they must reach
        // the program as plain argument bytes.
        const QString text = "$(touch owned) `id` ; | > \"quoted\" \\ 'single'";
        const QString script = MessagesAlertSender::script(text, "bob");
        QCOMPARE(runner.run(script).kind, ScriptRunOutcome::Kind::succeeded);

        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList received = QString::fromUtf8(file.readAll()).split(QChar('\0'));
        // Splitting on the NUL that ends the last argument leaves one empty element at the end.
        received.removeLast();  // after the last terminator
        QStringList expected;
        // The runner passes each script line as its own "-e" argument, in order.
        for (const QString& line : script.split('\n')) expected << "-e" << line;
        QCOMPARE(received, expected);
        // Had a shell read the text, the command substitution could have created a file named
        // owned; the check looks for it in the temporary directory.
        QVERIFY(!QFile::exists(dir.filePath("owned")));
    }

    void osascriptFailuresAndTimeLimit_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");  // null: none
        // Only the text after the "execution error:" label and before the parenthesized code is
        // expected as the message.
        QTest::newRow("execution error")
            << QByteArray("echo '0:98: execution error: Messages got an error: Can’t get buddy \"x\". (-1728)' >&2\nexit 1\n")
            << int(ScriptRunOutcome::Kind::failed) << "Messages got an error: Can’t get buddy \"x\".";
        QTest::newRow("syntax error") << QByteArray("echo '12:20: syntax error: Expected end of line. (-2741)' >&2\nexit 1\n")
                                      << int(ScriptRunOutcome::Kind::failed) << "Expected end of line.";
        // Exit status 1 with no error output gives a failure without a message.
        QTest::newRow("silent failure") << QByteArray("exit 1\n") << int(ScriptRunOutcome::Kind::failed) << QString();
        // exec makes sleep the process itself, so ending the process ends the wait.
        QTest::newRow("hangs") << QByteArray("exec sleep 10\n") << int(ScriptRunOutcome::Kind::failed) << QString();
    }
    void osascriptFailuresAndTimeLimit() {
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // A 300 ms limit, far below the ten seconds that the sleeping program would take.
        OsascriptRunner runner(writeProgram(dir, "osascript", body), std::chrono::milliseconds(300));
        QElapsedTimer elapsed;
        elapsed.start();
        const auto outcome = runner.run(MessagesAlertSender::script("Hello", "bob"));
        // Five seconds is well under the ten-second sleep, so passing shows that the runner
        // stopped waiting at its limit.
        QVERIFY(elapsed.elapsed() < 5000);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.message.value_or(QString()), message);
        // has_value() separates an absent message from an empty one, which value_or alone cannot
        // tell apart.
        QCOMPARE(outcome.message.has_value(), !message.isNull());
    }

    // Linux: no osascript, so no Messages application.
    void withoutOsascriptDeliveryNeedsMacOS() {
        QTemporaryDir emptyPath;
        const QByteArray path = qgetenv("PATH");
        // PATH points at an empty directory only while the runner is constructed and is restored
        // right after, so only what the constructor looked up while PATH was empty can make send
        // fail.
        qputenv("PATH", emptyPath.path().toUtf8());
        OsascriptRunner runner;
        qputenv("PATH", path);
        const auto error = MessagesAlertSender::send("Hello", "bob", runner);
        QVERIFY(error);
        QCOMPARE(error->errorDescription(), "Delivery through Messages needs macOS.");
        // A named program that does not exist counts as notCreated, not noMessages.
        QCOMPARE(OsascriptRunner("/nonexistent/osascript").run("x").kind, ScriptRunOutcome::Kind::notCreated);
    }
};

// Builds main() on a QCoreApplication, since the tests need no GUI.
QTEST_GUILESS_MAIN(MessagesAlertSenderTests)
#include "MessagesAlertSenderTests.moc"
