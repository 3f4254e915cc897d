// The real Valdrun program as a user starts and stops it: a second copy on
// the same folders, and signals that end a session. Each test runs copies
// offscreen over a home of its own (ValdrunCopies.h), on the private session
// bus of run-with-dbusmock.sh (or, where a test says so, on none).

#include <QtTest>

#include "Valdrun/platform/tests/ValdrunCopies.h"
#include "Valdrun/tests/doubles/DBusMock.h"

#include "core/AtomicFile.h"
#include "core/MeshPosition.h"

#include <QDBusArgument>
#include <QProcess>

#include <signal.h>

#include <filesystem>

using namespace valdrun::testing;
namespace fs = std::filesystem;

namespace {

const QString portName = QStringLiteral("ttyACM77");

// How many notifications the mocked notification daemon has been asked for.
int notificationsShown(const DBusMock& daemon) {
    const auto reply = daemon.call("/org/freedesktop/Notifications", "org.freedesktop.DBus.Mock", "GetMethodCalls",
                                   {QStringLiteral("Notify")});
    if (reply.type() != QDBusMessage::ReplyMessage) return 0;
    const auto calls = reply.arguments().value(0).value<QDBusArgument>();
    int count = 0;
    calls.beginArray();
    while (!calls.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        calls.beginStructure();
        calls >> time >> arguments;
        calls.endStructure();
        ++count;
    }
    calls.endArray();
    return count;
}

}  // namespace

class ValdrunProcessTests : public QObject {
    Q_OBJECT

private slots:
    void aSecondCopyHasTheRunningOneShowAWindowAndLeaves() {
        needPrivateBuses();
        Home home;
        QProcess first;
        home.start(first);
        QVERIFY(eventually([&] { return ownsTheBusName(first); }));

        QProcess second;
        home.start(second);
        QVERIFY(second.waitForFinished(generously));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);  // only once the running copy answered
        QVERIFY(!second.readAllStandardError().contains("already running"));
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(ownsTheBusName(first));
        quitCleanly(first);
    }

    void withoutASessionBusASecondCopySaysSoAndLeaves() {
        Home home;
        const QStringList noBus{"DBUS_SESSION_BUS_ADDRESS=unix:path=" + home.path("no-bus")};
        QProcess first;
        home.start(first, noBus);
        QVERIFY(eventually([&] { return fs::exists(home.lockFile()); }));

        QProcess second;
        home.start(second, noBus);
        QVERIFY(second.waitForFinished(generously));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY(second.exitCode() != 0);
        QVERIFY2(second.readAllStandardError().contains("Corvane Valdrun is already running.\n"),
                 "the second copy did not say why it left");
        QCOMPARE(first.state(), QProcess::Running);
        quitCleanly(first);
    }

    void aLockLeftByAKilledCopyIsTakenOver() {
        needPrivateBuses();
        Home home;
        QProcess killed;
        home.start(killed);
        QVERIFY(eventually([&] { return ownsTheBusName(killed); }));
        killed.kill();
        QVERIFY(killed.waitForFinished(generously));
        QVERIFY(fs::exists(home.lockFile()));  // left behind

        QProcess next;
        home.start(next);
        QVERIFY(eventually([&] { return ownsTheBusName(next) || next.state() == QProcess::NotRunning; }));
        QCOMPARE(next.state(), QProcess::Running);
        quitCleanly(next);
        QVERIFY(!fs::exists(home.lockFile()));  // given back at the end
    }

    // Logging out, the terminal going away or Ctrl+C quit as Ctrl+Q does:
    // every position the application was given is saved.
    void aSignalQuitsAndEveryPositionIsSaved_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("positions");
        QTest::newRow("SIGTERM") << SIGTERM << 10000;
        QTest::newRow("SIGHUP") << SIGHUP << 1000;
        QTest::newRow("SIGINT") << SIGINT << 1000;
    }
    void aSignalQuitsAndEveryPositionIsSaved() {
        QFETCH(int, signal);
        QFETCH(int, positions);
        needPrivateBuses();
        DBusMock notifications(DBusMock::Bus::session, "notification_daemon", "org.freedesktop.Notifications");
        QVERIFY2(notifications.start(), qPrintable(notifications.error()));

        // The saved port is plugged in: the application connects at once to a
        // bridge that reports the positions, then one message, which the
        // application announces once it has handled every position before it.
        Home home;
        home.setSetting("serialPort", "/dev/" + portName);
        QProcess copy;
        home.start(copy,
                   {QStringLiteral("CORVANE_TARNWICK_PATH=" FLOOD_BRIDGE),
                    QStringLiteral("FLOOD_BRIDGE_COUNT=%1").arg(positions)},
                   home.usbPort(portName));
        QVERIFY(eventually(
            [&] { return notificationsShown(notifications) > 0 || copy.state() == QProcess::NotRunning; }));
        if (copy.state() == QProcess::NotRunning && copy.exitCode() == wrapperUnavailable) {
            QSKIP(qPrintable("no USB port can be made here: " + copy.readAllStandardError()));
        }

        sendSignal(copy, signal);
        if (QTest::currentTestFailed()) return;
        QVERIFY(copy.waitForFinished(generously));
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 0);

        const auto text = valdrun::core::AtomicFile::read(home.meshDataFolder() / "positions.json");
        QVERIFY(text);
        const auto saved = jsonwire::parse(*text);
        QCOMPARE(int(saved.size()), positions);
        for (int i = 0; i < positions; ++i) {
            const auto position = valdrun::core::MeshPosition::fromJson(saved[std::size_t(i)]);
            if (position.latitude() != 47 + i / 100000.0) {
                QFAIL(qPrintable(QString("position %1 is not the one sent").arg(i)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(ValdrunProcessTests)
#include "ValdrunProcessTests.moc"
