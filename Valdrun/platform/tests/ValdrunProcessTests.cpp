// The real Valdrun program as a user starts and stops it: a second copy on
// the same folders, and signals that end a session. Each test runs copies
// offscreen over a home of its own, on the private session bus of
// run-with-dbusmock.sh (or, where a test says so, on none).

#include <QtTest>

#include "Valdrun/tests/doubles/DBusMock.h"

#include "core/AtomicFile.h"
#include "core/MeshPosition.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace valdrun::testing;
namespace fs = std::filesystem;

namespace {

const QString busName = QStringLiteral("com.corvane.Valdrun");
const QString portName = QStringLiteral("ttyACM77");
constexpr int generously = 120000;  // ms: a sanitized build on a loaded machine

// The folders of one user: data, settings and cache, made afresh. The map's
// tiles come from an empty local folder, so nothing goes to the network.
class Home {
public:
    Home() {
        QVERIFY(folder_.isValid());
        settings_.insert(QStringLiteral("tiles.urlTemplate"),
                         QUrl::fromLocalFile(path("tiles")).toString() + QStringLiteral("/{z}/{x}/{y}.png"));
    }

    QString path(const QString& name) const { return folder_.filePath(name); }
    fs::path meshDataFolder() const { return fs::path(path("data").toStdString()) / "Corvane Valdrun"; }
    fs::path lockFile() const { return meshDataFolder() / "Valdrun.lock"; }
    void setSetting(const QString& key, const QString& value) { settings_.insert(key, value); }

    // Starts the real program over this home, with `environment` added. With
    // `port`, a USB port of that name is there for it (run-with-usb-port.sh).
    void start(QProcess& copy, const QStringList& environment = {}, const QString& port = {}) const {
        QDir().mkpath(path("config/Corvane"));
        std::ofstream settings(path("config/Corvane/Valdrun.conf").toStdString());
        settings << "[General]\n";
        for (auto it = settings_.begin(); it != settings_.end(); ++it) {
            settings << it.key().toStdString() << "=" << it.value().toStdString() << "\n";
        }
        settings.close();

        auto variables = QProcessEnvironment::systemEnvironment();
        variables.insert("XDG_DATA_HOME", path("data"));
        variables.insert("XDG_CONFIG_HOME", path("config"));
        variables.insert("XDG_CACHE_HOME", path("cache"));
        QDir().mkpath(path("runtime"));
        QFile::setPermissions(path("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        variables.insert("XDG_RUNTIME_DIR", path("runtime"));
        variables.remove("CORVANE_TARNWICK_PATH");
        // The windows' known leak in Qt (see the file) must not fail the exit.
        variables.insert("ASAN_OPTIONS", variables.value("ASAN_OPTIONS") + ":fast_unwind_on_malloc=0");
        variables.insert("LSAN_OPTIONS", QStringLiteral("suppressions=" QT_QUICK_LEAKS));
        for (const auto& variable : environment) {
            variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
        }
        copy.setProcessEnvironment(variables);
        copy.setProcessChannelMode(QProcess::SeparateChannels);
        if (port.isEmpty()) {
            copy.start(QStringLiteral(VALDRUN_EXECUTABLE), {});
        } else {
            copy.start(QStringLiteral(USB_PORT_RUNNER),
                       {path("overlay"), port, QStringLiteral(VALDRUN_EXECUTABLE)});
        }
        QVERIFY2(copy.waitForStarted(), qPrintable(copy.errorString()));
    }

private:
    QTemporaryDir folder_;
    QMap<QString, QString> settings_;
};

// Serves the event loop until `done` holds; false when it does not within
// `milliseconds`.
bool eventually(const std::function<bool()>& done, int milliseconds = generously) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(50);
    }
    return true;
}

// Whether `copy` owns the application's name on the session bus.
bool ownsTheBusName(const QProcess& copy) {
    auto* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(busName).value() && bus->servicePid(busName).value() == copy.processId();
}

void needPrivateBuses() {
    if (!onPrivateBuses()) QSKIP("no private buses: start the test through run-with-dbusmock.sh");
}

// Ends a copy as the session ending would, and expects it to quit cleanly.
void quitCleanly(QProcess& copy) {
    ::kill(pid_t(copy.processId()), SIGTERM);
    QVERIFY(copy.waitForFinished(generously));
    QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.exitCode(), 0);
}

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
                   portName);
        QVERIFY(eventually(
            [&] { return notificationsShown(notifications) > 0 || copy.state() == QProcess::NotRunning; }));
        if (copy.state() == QProcess::NotRunning && copy.exitCode() == 77) {
            QSKIP(qPrintable("no USB port can be made here: " + copy.readAllStandardError()));
        }

        ::kill(pid_t(copy.processId()), signal);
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
