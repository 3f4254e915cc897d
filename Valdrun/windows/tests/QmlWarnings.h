#pragma once

#include <QGuiApplication>
#include <QtTest>

class QQmlEngine;

namespace valdrun::testing {

// A QML warning (a binding loop, "Unable to assign", a TypeError or
// ReferenceError, …) is a fault of the view that caused it, and so is a
// scene-graph warning (a node handed no texture, a shader that failed).
// Once this is called, each one fails the test function it happens in; one
// that happens outside any test function (while the test object is made or
// deleted, say, or on the render thread) fails the program (see
// `withQmlWarningsOutsideTests`).
//
// Qt Test puts its own message handler in place when its log starts, which
// takes no others' turn: call this after that. The mains below do.
void failOnQmlWarnings();

// The same for a Quick Test program, from its setup's qmlEngineAvailable():
// the Quick Test log starts now rather than when the first test case runs,
// so that the handler comes after Qt Test's.
void failOnQmlWarnings(QQmlEngine& quickTestEngine);

// The program's result with the QML warnings outside test functions counted
// as failures.
int withQmlWarningsOutsideTests(int failures);

// Runs the test functions of `test` as QTest::qExec does, failing on QML warnings.
int runFailingOnQmlWarnings(QObject& test, int argc, char** argv);

// Whether the application's palette is the one the pass that runs the
// program gives ($VALDRUN_DESKTOP_PALETTE, "light" or "dark", set by the
// scripts that run it on an X display; any palette when it is not set).
// When not, says so on the standard error: a theme the pass did not choose
// has drawn it in the other colours.
bool hasThePassesPalette();

// The same warnings in what another program (the application, run by a
// test) wrote to its standard error, with QT_MESSAGE_PATTERN set to
// `viewWarningMessagePattern` so that each message tells its type and
// category: "A QML warning: <message>" or "A scene-graph warning: <message>"
// each.
extern const char* const viewWarningMessagePattern;
QStringList viewWarningsIn(const QByteArray& output);

// A message another program wrote with `viewWarningMessagePattern`: its type
// as the pattern writes it ("debug", "info", "warning", …), its category and
// its text.
struct WrittenMessage {
    QString type;
    QString category;
    QString text;
};

// The messages in `output` written with that pattern, in their order; lines
// written otherwise (by a child process, or without the pattern) are not
// among them. A test looks for warnings only where it also finds a message
// the program is known to write.
QList<WrittenMessage> messagesIn(const QByteArray& output);

}  // namespace valdrun::testing

// QTEST_MAIN for the programs that show views: the test object is made and
// deleted with QML warnings failing the program too. A program run on a
// desktop of the wrong colours fails before its tests.
#define VALDRUN_VIEW_TEST_MAIN(TestObject)                                               \
    int main(int argc, char* argv[]) {                                                  \
        QGuiApplication app(argc, argv);                                                \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                        \
        if (!valdrun::testing::hasThePassesPalette()) return 1;                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                      \
        int failures = 0;                                                               \
        {                                                                               \
            TestObject test;                                                            \
            failures = valdrun::testing::runFailingOnQmlWarnings(test, argc, argv);     \
        }                                                                               \
        return valdrun::testing::withQmlWarningsOutsideTests(failures);                 \
    }

// QUICK_TEST_MAIN_WITH_SETUP for the same; the setup's qmlEngineAvailable()
// calls failOnQmlWarnings(engine).
#define VALDRUN_QUICK_TEST_MAIN(name, QuickTestSetupClass)                                                    \
    int main(int argc, char** argv) {                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        QuickTestSetupClass setup;                                                                           \
        return valdrun::testing::withQmlWarningsOutsideTests(                                                \
            quick_test_main_with_setup(argc, argv, #name, QUICK_TEST_SOURCE_DIR, &setup));                   \
    }
