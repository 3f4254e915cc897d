// The real Valdrun program on a desktop that draws with OpenGL (an X display
// of run-on-gl-display.sh), used as a screen reader's user does (buttons
// found by name in its accessibility tree, pressed with the keyboard): it
// starts on a map region saved far from (0, 0) with a
// guarded node whose position is marked, fits the map, shows and hides the
// node's movement, clears the mark, opens the settings, whose controls a
// screen reader finds named, and quits cleanly, without a QML or
// scene-graph warning. Then the check of the controls' names is shown a
// window with a control it must find unnamed.

#include <QtTest>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include "Valdrun/windows/tests/QmlWarnings.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include <signal.h>

namespace {

constexpr int generously = 120000;  // ms: a sanitized build on a loaded machine
const QString portName = QStringLiteral("ttyACM78");

// Whether `program` runs to its end with exit code 0.
bool succeeds(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(generously) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Presses the running program's button of that accessible name
// (tests/doubles/press-accessible-button.py); false when it shows none in time.
bool press(const QString& button) {
    return succeeds(QStringLiteral(PRESS_ACCESSIBLE_BUTTON), {QStringLiteral("Valdrun"), button, QStringLiteral("60")});
}

// Whether a screen reader finds a name for every control the running
// program shows in its window `title`
// (tests/doubles/unnamed-accessible-controls.py lists those without).
bool namesEveryControl(const QString& title) {
    return succeeds(QStringLiteral(UNNAMED_ACCESSIBLE_CONTROLS), {QStringLiteral("Valdrun"), title, QStringLiteral("60")});
}

// What tests/doubles/unnamed-accessible-controls.py says of the running
// program `application`'s window `title`: its exit code (-1 when it did not
// end) and the lines it writes, one for each control without a name.
struct ControlsListing {
    int exitCode = -1;
    QStringList unnamed;
};
ControlsListing unnamedControls(const QString& application, const QString& title) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(UNNAMED_ACCESSIBLE_CONTROLS), {application, title, QStringLiteral("60")});
    if (!process.waitForFinished(generously) || process.exitStatus() != QProcess::NormalExit) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)};
}

// How a run of xdotool ended: what it wrote when it succeeded, else why not,
// and whether it could not be started at all (not installed, say).
struct XdotoolRun {
    bool succeeded = false;
    bool notStarted = false;
    QByteArray output;
    QString failure;
};

// Runs xdotool with `arguments`, waiting for it no longer than `deadline`.
XdotoolRun xdotool(const QStringList& arguments, const QDeadlineTimer& deadline) {
    const QString command = QStringLiteral("xdotool ") + arguments.join(u' ');
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForStarted(int(std::max<qint64>(deadline.remainingTime(), 1000)))) {
        return {false, true, {}, QStringLiteral("xdotool could not be started (%1)").arg(process.errorString())};
    }
    if (!process.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
        process.kill();
        process.waitForFinished();
        return {false, false, {}, command + QStringLiteral(" did not end in time")};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return {false, false, {},
                command + QStringLiteral(" ended with exit code %1").arg(process.exitCode()) +
                    (said.isEmpty() ? QString() : QStringLiteral(": ") + said)};
    }
    return {true, false, process.readAllStandardOutput(), {}};
}

// The window ids a search of xdotool wrote, one a line.
QStringList windowsIn(const XdotoolRun& search) {
    return QString::fromLatin1(search.output).split(u'\n', Qt::SkipEmptyParts);
}

// Runs xdotool with the arguments `use` gives for a window id on the running
// program `pid`'s shown window `title`; false when that does not succeed in
// time. The windows Qt makes and drops while the program starts and draws
// come and go meanwhile: a search ends with an X error when a window it reads
// goes away, and so does a use of a window that went away after the search.
// So the search and the use are made again, as one step, until one deadline.
// The search takes only mapped windows of that program (Qt gives each of its
// X windows its process id) named exactly `title`; a use counts once the
// window it went to is still among them after it.
bool onShownWindow(qint64 pid, const QString& title, const std::function<QStringList(const QString&)>& use) {
    const QDeadlineTimer deadline(generously);
    const QStringList search{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--pid"),  QString::number(pid),   QStringLiteral("--name"),
                             u'^' + title + u'$'};
    QString failure;
    for (;;) {
        const XdotoolRun found = xdotool(search, deadline);
        failure = found.failure;
        if (found.notStarted) break;
        for (const QString& window : windowsIn(found)) {
            const XdotoolRun used = xdotool(use(window), deadline);
            if (used.succeeded && windowsIn(xdotool(search, deadline)).contains(window)) return true;
            failure = used.succeeded ? QStringLiteral("window %1 was no longer shown after xdotool %2")
                                           .arg(window, use(window).join(u' '))
                                     : used.failure;
        }
        if (deadline.hasExpired()) break;
        QTest::qSleep(100);
    }
    std::fprintf(stderr, "could not use the shown window \"%s\": %s\n", qPrintable(title), qPrintable(failure));
    return false;
}

// Resizes the running program `pid`'s window `title` to `size`.
bool resize(qint64 pid, const QString& title, const QSize& size) {
    return onShownWindow(pid, title, [&](const QString& window) {
        return QStringList{QStringLiteral("windowsize"), window, QString::number(size.width()),
                           QString::number(size.height())};
    });
}

// Types `keys` (xdotool's names: "ctrl+comma") in the running program
// `pid`'s window `title`.
bool type(qint64 pid, const QString& title, const QString& keys) {
    return onShownWindow(pid, title, [&](const QString& window) {
        return QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key"), keys};
    });
}

// The application's Bluetooth central says which state it finds Bluetooth
// in once its first question to BlueZ is answered, at every start ("central
// state 2", no adapter, on the test's buses without BlueZ), in a debug
// category of its own that the test turns on. That message in the output
// read shows that it is the application's, written with the pattern that
// lets its warnings be found.
const QString centralCategory = QStringLiteral("valdrun.bluetooth.central");

bool saysItsCentralsState(const QList<valdrun::testing::WrittenMessage>& messages) {
    return std::any_of(messages.cbegin(), messages.cend(), [](const valdrun::testing::WrittenMessage& message) {
        return message.category == centralCategory && message.text.startsWith(QStringLiteral("central state "));
    });
}

// A stand-in bridge's plan (tests/doubles/fake-bridge.py): it connects and
// reports the guarded node's last ten minutes, a position a minute, all
// within a few metres of where it was marked.
QByteArray bridgePlan() {
    QJsonArray answer{QStringLiteral(R"({"event":"connected","protocolVersion":1,"requestID":"{id}",)"
                                     R"("port":"{port}","status":"Connected"})"
                                     "\n")};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int minute = 10; minute > 0; --minute) {
        const QJsonObject position{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                                   {"nodeNumber", 724238337},
                                   {"latitude", 47.0 + minute * 0.00002},
                                   {"longitude", 8.0},
                                   {"timestamp", now.addSecs(-60 * minute).toString(Qt::ISODate)}};
        const QJsonObject node{{"number", 724238337},  {"longName", "Bicycle"}, {"shortName", "BK"},
                               {"hardware", "trackerT1000E"}, {"position", position}};
        const QJsonObject event{{"event", "node"}, {"protocolVersion", 1}, {"node", node}};
        answer.append(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n"));
    }
    return QJsonDocument(QJsonObject{{"answers", QJsonArray{answer}}}).toJson();
}

}  // namespace

class AppOnOpenGLProcessTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (qEnvironmentVariable("QT_QPA_PLATFORM") != QStringLiteral("xcb") || qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display that draws with OpenGL: run it through run-on-gl-display.sh");
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a session bus of its own: run it through run-with-dbusmock.sh");
        // The accessibility bus, on the private session bus.
        accessibility_.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        QVERIFY2(accessibility_.waitForStarted(), qPrintable(accessibility_.errorString()));
    }

    void cleanupTestCase() {
        accessibility_.terminate();
        accessibility_.waitForFinished();
    }

    void startsOnASavedRegionFitsClearsTheMarkAndQuits() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        {
            QSettings settings(home.filePath("config/Corvane/Valdrun.conf"), QSettings::IniFormat);
            // Tiles from an empty local folder: nothing goes to the network.
            settings.setValue("tiles.urlTemplate", QUrl::fromLocalFile(home.filePath("tiles")).toString() + "/{z}/{x}/{y}.png");
            settings.setValue("main.selectedNetwork", "meshtastic");
            settings.setValue("map.hasSavedRegion", true);
            settings.setValue("map.centerLatitude", 52.52);
            settings.setValue("map.centerLongitude", 13.405);
            settings.setValue("map.latitudeDelta", 0.05);
            settings.setValue("map.longitudeDelta", 0.05);
            settings.setValue("serialPort", "/dev/" + portName);
            // The stand-in bridge's node, guarded, its position marked where
            // the bridge reports it.
            settings.setValue("guardedNode", 0x2B2B0001u);
            settings.setValue("parkedPosition",
                              QByteArray(R"({"id":"0E9D5C8A-6B1F-4E0C-9D7A-3F2B1C4D5E6F","nodeNumber":724238337,)"
                                         R"("latitude":47.0,"longitude":8.0,"timestamp":721692800})"));
        }

        QFile plan(home.filePath("bridge-plan.json"));
        QVERIFY(plan.open(QIODevice::WriteOnly) && plan.write(bridgePlan()) > 0);
        plan.close();

        QProcess copy;
        auto variables = QProcessEnvironment::systemEnvironment();
        variables.insert("XDG_CONFIG_HOME", home.filePath("config"));
        variables.insert("XDG_DATA_HOME", home.filePath("data"));
        variables.insert("XDG_CACHE_HOME", home.filePath("cache"));
        variables.insert("CORVANE_TARNWICK_PATH", FAKE_BRIDGE);
        variables.insert("FAKE_BRIDGE_PLAN", plan.fileName());
        variables.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // Its messages on its standard error, whatever that is, each with its
        // type and category, to find its warnings among them.
        variables.insert("QT_FORCE_STDERR_LOGGING", "1");
        variables.insert("QT_MESSAGE_PATTERN", QString::fromLatin1(valdrun::testing::viewWarningMessagePattern));
        variables.insert("QT_LOGGING_RULES", centralCategory + ".debug=true");
        // Mesa's shader compiler keeps what it allocates until the process
        // ends; the offscreen tests look for the program's own leaks.
        variables.insert("ASAN_OPTIONS", variables.value("ASAN_OPTIONS") + ":detect_leaks=0");
        copy.setProcessEnvironment(variables);
        // Its standard error in a file, which never blocks it as an unread
        // pipe would while a presser runs; shown in this test's log at the end.
        const QString output = home.filePath("valdrun-output.txt");
        copy.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        copy.setStandardErrorFile(output);
        copy.start(QStringLiteral(USB_PORT_RUNNER), {home.filePath("overlay"), portName, QStringLiteral(VALDRUN_EXECUTABLE)});
        QVERIFY2(copy.waitForStarted(), qPrintable(copy.errorString()));
        const auto stop = qScopeGuard([&copy, &output] {
            if (copy.state() != QProcess::NotRunning) {
                copy.kill();
                copy.waitForFinished();
            }
            QFile written(output);
            if (written.open(QIODevice::ReadOnly)) std::fputs(written.readAll().constData(), stderr);
        });

        // The window as large as the display, so that the inspector shows
        // every button without scrolling.
        QVERIFY(resize(copy.processId(), QStringLiteral("Corvane Valdrun"), QSize(1600, 1000)));
        // Once the guarded node has come, the map fits it and its marked
        // area, draws its path and takes it away again, and draws without
        // the mark once it is cleared; each button waits until it can be
        // pressed (the movement's once the positions are in).
        QVERIFY(press(QStringLiteral("Fit Meshtastic devices on map")));
        QVERIFY(press(QStringLiteral("Show Movement")));
        QVERIFY(press(QStringLiteral("Hide Movement")));
        QVERIFY(press(QStringLiteral("Clear")));
        QVERIFY(press(QStringLiteral("Fit Meshtastic devices on map")));
        QVERIFY(namesEveryControl(QStringLiteral("Corvane Valdrun")));
        // The settings, opened from the keyboard, on their General tab.
        QVERIFY(type(copy.processId(), QStringLiteral("Corvane Valdrun"), QStringLiteral("ctrl+comma")));
        QVERIFY(namesEveryControl(QStringLiteral("Corvane Valdrun Settings")));
        QTest::qWait(1000);
        QCOMPARE(copy.state(), QProcess::Running);

        ::kill(pid_t(copy.processId()), SIGTERM);
        QVERIFY(copy.waitForFinished(generously));
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 0);
        QFile written(output);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray messages = written.readAll();
        QVERIFY2(saysItsCentralsState(valdrun::testing::messagesIn(messages)),
                 qPrintable(QStringLiteral("%1 holds no \"central state\" of %2, which the application writes at "
                                           "every start: not its messages, or not written with the pattern")
                                .arg(written.fileName(), centralCategory)));
        const QStringList warnings = valdrun::testing::viewWarningsIn(messages);
        QVERIFY2(warnings.isEmpty(), qPrintable(u'\n' + warnings.join(u'\n')));
    }

    // The names check finds what it is there to find, which the
    // application's windows, all named, never show: of a window with one
    // nameless button beside named controls (tests/qml/OneUnnamedControl.qml,
    // whose QML warnings fail tst_accessiblenames.qml), it lists that button
    // alone.
    void theNamesCheckListsAnUnnamedControl() {
        const QString title = QStringLiteral("One unnamed control");
        QProcess fixture;
        auto variables = QProcessEnvironment::systemEnvironment();
        variables.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // As in the application's test: Mesa keeps what it allocates.
        variables.insert("ASAN_OPTIONS", variables.value("ASAN_OPTIONS") + ":detect_leaks=0");
        fixture.setProcessEnvironment(variables);
        fixture.setProcessChannelMode(QProcess::ForwardedChannels);
        fixture.start(QStringLiteral(SHOW_QML_WINDOW), {QStringLiteral(ONE_UNNAMED_CONTROL), title});
        QVERIFY2(fixture.waitForStarted(), qPrintable(fixture.errorString()));
        const auto stop = qScopeGuard([&fixture] {
            fixture.kill();
            fixture.waitForFinished();
        });

        // Qt names a program on the accessibility bus after its executable.
        const ControlsListing listing = unnamedControls(QStringLiteral("ShowQmlWindow"), title);
        QCOMPARE(listing.exitCode, 1);
        QVERIFY2(listing.unnamed.size() == 1 && listing.unnamed.first().startsWith(QStringLiteral("push button: ")),
                 qPrintable(QStringLiteral("listed %1 controls:\n").arg(listing.unnamed.size()) +
                            listing.unnamed.join(u'\n')));
        QCOMPARE(fixture.state(), QProcess::Running);
    }

private:
    QProcess accessibility_;
};

QTEST_GUILESS_MAIN(AppOnOpenGLProcessTests)

#include "AppOnOpenGLProcessTests.moc"
