#include "Valdrun/windows/tests/QmlWarnings.h"

#include "Valdrun/windows/tests/Screenshot.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

namespace valdrun::testing {

namespace {

QtMessageHandler previousHandler = nullptr;
std::atomic<int> warningsOutsideTests{0};

// The QML engine names the file and line the warning is about
// ("qrc:/…/DeviceSidebar.qml:82:13: QML SectionHeader: Binding loop …");
// console.warn() and the QML categories say so by their category.
bool isQmlWarning(QLatin1StringView category, const QString& message) {
    static const QRegularExpression qmlLocation(QStringLiteral(R"(\.qml(:-?\d+)*: )"));
    return category == QLatin1StringView("qml") || category == QLatin1StringView("js") ||
           category.startsWith(QLatin1StringView("qt.qml")) || qmlLocation.match(message).hasMatch();
}

// The scene graph says what a node handed it wrong, mostly on the render
// thread and without a category of its own: "No QSGTexture provided from
// updateSampledImage(). This is wrong.", a texture or shader that could not
// be made. On a GPU such a node draws nothing or crashes the next frame.
bool isSceneGraphWarning(QLatin1StringView category, const QString& message) {
    static const QRegularExpression wrong(QStringLiteral(R"(This is wrong|QSGTexture|\b(texture|shader)s?\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return category.startsWith(QLatin1StringView("qt.scenegraph")) || category.startsWith(QLatin1StringView("qt.rhi")) ||
           wrong.match(message).hasMatch();
}

// "A QML warning: <message>", "A scene-graph warning: <message>", or empty
// for any other message.
QByteArray viewWarning(QtMsgType type, QLatin1StringView category, const QString& message) {
    if (type != QtWarningMsg && type != QtCriticalMsg) return {};
    if (isQmlWarning(category, message)) return "A QML warning: " + message.toUtf8();
    if (isSceneGraphWarning(category, message)) return "A scene-graph warning: " + message.toUtf8();
    return {};
}

void failOnQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    previousHandler(type, context, message);
    const QByteArray text = viewWarning(type, QLatin1StringView(context.category ? context.category : ""), message);
    if (text.isEmpty()) return;
    // The test log is the main thread's.
    const bool inTestFunction = QTest::currentTestFunction() && QThread::currentThread() == qApp->thread();
    if (inTestFunction) {
        QTest::qFail(text.constData(), context.file, context.line);
    } else {
        ++warningsOutsideTests;
        std::fprintf(stderr, "FAIL!  : outside any test function: %s\n", text.constData());
    }
}

// The types of message that count, as the message pattern's %{type} writes them.
std::optional<QtMsgType> warningType(QStringView name) {
    if (name == u"warning") return QtWarningMsg;
    if (name == u"critical") return QtCriticalMsg;
    return {};
}

}  // namespace

const char* const viewWarningMessagePattern = "view-message %{type} [%{category}] %{message}";

QList<WrittenMessage> messagesIn(const QByteArray& output) {
    static const QRegularExpression line(QStringLiteral(R"(^view-message (\w+) \[([^\]]*)\] (.*)$)"),
                                         QRegularExpression::MultilineOption);
    QList<WrittenMessage> messages;
    for (const QRegularExpressionMatch& match : line.globalMatch(QString::fromUtf8(output))) {
        messages.append({match.captured(1), match.captured(2), match.captured(3)});
    }
    return messages;
}

QStringList viewWarningsIn(const QByteArray& output) {
    QStringList warnings;
    for (const WrittenMessage& message : messagesIn(output)) {
        const std::optional<QtMsgType> type = warningType(message.type);
        const QByteArray category = message.category.toLatin1();
        const QByteArray text = type ? viewWarning(*type, QLatin1StringView(category), message.text) : QByteArray();
        if (!text.isEmpty()) warnings.append(QString::fromUtf8(text));
    }
    return warnings;
}

void failOnQmlWarnings() {
    const QtMessageHandler previous = qInstallMessageHandler(failOnQmlWarning);
    if (previous != failOnQmlWarning) previousHandler = previous;
}

void failOnQmlWarnings(QQmlEngine& quickTestEngine) {
    // A test case's result object starts the one log of the program; the
    // test cases that run later find it started.
    QQmlComponent component(&quickTestEngine);
    component.setData("import QtTest\nTestResult {}", QUrl());
    const std::unique_ptr<QObject> result(component.create());
    if (!result || !QMetaObject::invokeMethod(result.get(), "startLogging")) {
        throw std::runtime_error("The Quick Test log could not be started: " + component.errorString().toStdString());
    }
    failOnQmlWarnings();
}

bool hasThePassesPalette() {
    const QString wanted = qEnvironmentVariable("VALDRUN_DESKTOP_PALETTE");
    if (wanted.isEmpty()) return true;
    const QString found = desktopIsDark() ? QStringLiteral("dark") : QStringLiteral("light");
    if (found == wanted) return true;
    std::fprintf(stderr,
                 "FAIL!  : the pass gives a %s desktop, but the application's palette is %s (window colour %s; "
                 "QT_QPA_PLATFORMTHEME \"%s\", XDG_CURRENT_DESKTOP \"%s\")\n",
                 qPrintable(wanted), qPrintable(found),
                 qPrintable(QGuiApplication::palette().color(QPalette::Window).name()),
                 qPrintable(qEnvironmentVariable("QT_QPA_PLATFORMTHEME")),
                 qPrintable(qEnvironmentVariable("XDG_CURRENT_DESKTOP")));
    return false;
}

int withQmlWarningsOutsideTests(int failures) { return std::min(failures + warningsOutsideTests, 127); }

int runFailingOnQmlWarnings(QObject& test, int argc, char** argv) {
    QTest::qInit(&test, argc, argv);
    failOnQmlWarnings();
    const int failures = QTest::qRun();
    // The log puts the handler it found back when it stops: once more, for
    // what the test object's deletion says.
    QTest::qCleanup();
    failOnQmlWarnings();
    return failures;
}

}  // namespace valdrun::testing
