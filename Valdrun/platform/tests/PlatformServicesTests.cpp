// The real notification, wake, location and sound services of the platform
// layer, against python3-dbusmock on private buses and Qt's NMEA source; and
// the single-instance lock within one process (each lock opens its files
// anew, so the kernel keeps two of them apart as it keeps two processes).

#include <QtTest>

#include "Valdrun/tests/doubles/DBusMock.h"
#include "Valdrun/platform/DBusNotifier.h"
#include "Valdrun/platform/DataFolder.h"
#include "Valdrun/platform/InstanceLock.h"
#include "Valdrun/platform/LogindWakeMonitor.h"
#include "Valdrun/platform/QtLocationProvider.h"
#include "Valdrun/platform/QtSoundPlayer.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QNmeaPositionInfoSource>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace valdrun;
using namespace valdrun::testing;

namespace {

// The arguments of every call of `method` that the mock has received.
QList<QVariantList> receivedCalls(const DBusMock& mock, const QString& path, const QString& method) {
    const auto reply = mock.call(path, "org.freedesktop.DBus.Mock", "GetMethodCalls", {method});
    QList<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage) return calls;
    const auto argument = reply.arguments().value(0).value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        argument.beginStructure();
        argument >> time >> arguments;
        argument.endStructure();
        calls.append(arguments);
    }
    argument.endArray();
    return calls;
}

// Counts the D-Bus signals it is connected to.
class SignalCounter : public QObject {
    Q_OBJECT
public slots:
    void count(bool) { ++received; }

public:
    int received = 0;
};

void startOrFail(DBusMock& mock) {
    if (mock.start()) return;
    if (onPrivateBuses()) QFAIL(qPrintable("the mock did not start: " + mock.error()));
    QSKIP(qPrintable("no private buses: " + mock.error()));
}

}  // namespace

class PlatformServicesTests : public QObject {
    Q_OBJECT

private slots:
    void notificationsArePlainText_data() {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("body");
        QTest::newRow("server reads markup") << "" << "&lt;b&gt;Bike &amp; Co&lt;/b&gt; is near";
        QTest::newRow("server shows text") << R"({"capabilities": "body"})" << "<b>Bike & Co</b> is near";
    }
    void notificationsArePlainText() {
        QFETCH(QString, parameters);
        QFETCH(QString, body);
        DBusMock daemon(DBusMock::Bus::session, "notification_daemon", "org.freedesktop.Notifications", parameters);
        startOrFail(daemon);
        DBusNotifier notifier;
        notifier.requestAuthorization();
        notifier.post({"bluetooth-lost-B1CE0000-0000-4000-8000-000000000002-1700000030.0", "<b>Bike & Co</b> is gone",
                       "<b>Bike & Co</b> is near"});
        notifier.post({"second", "Second", "Body"});
        // Posted before the server has answered the first: it must still replace it.
        notifier.post({"second", "Second again", "Body"});
        QList<QVariantList> calls;
        QTRY_COMPARE((calls = receivedCalls(daemon, "/org/freedesktop/Notifications", "Notify")).size(), 3);
        const auto& first = calls[0];
        QCOMPARE(first.value(0).toString(), "Valdrun");
        QCOMPARE(first.value(1).toUInt(), 0u);
        QCOMPARE(first.value(3).toString(), "<b>Bike & Co</b> is gone");  // the summary is never markup
        QCOMPARE(first.value(4).toString(), body);
        const auto hints = qdbus_cast<QVariantMap>(first.value(6));
        QCOMPARE(hints.value("x-valdrun-identifier").toString(),
                 "bluetooth-lost-B1CE0000-0000-4000-8000-000000000002-1700000030.0");
        QCOMPARE(hints.value("sound-name").toString(), "message-new-instant");
        QVERIFY(!hints.contains("urgency"));
        QCOMPARE(calls[1].value(3).toString(), "Second");
        QCOMPARE(calls[1].value(1).toUInt(), 0u);
        // The mock numbers notifications from 1.
        QCOMPARE(calls[2].value(3).toString(), "Second again");
        QCOMPARE(calls[2].value(1).toUInt(), 2u);

        // Later posts with a known identifier replace its notification too.
        notifier.post({"bluetooth-lost-B1CE0000-0000-4000-8000-000000000002-1700000030.0", "Gone again", "Body"});
        QTRY_COMPARE((calls = receivedCalls(daemon, "/org/freedesktop/Notifications", "Notify")).size(), 4);
        QCOMPARE(calls[3].value(1).toUInt(), 1u);
    }

    void criticalNotificationsCarryUrgencyAndTheirSound() {
        DBusMock daemon(DBusMock::Bus::session, "notification_daemon", "org.freedesktop.Notifications");
        startOrFail(daemon);
        DBusNotifier notifier;
        notifier.post({"guarded-device-moved-1700000000.5", "Bicycle moved", "Body", NotificationUrgency::critical,
                       "alarm-clock-elapsed"});
        QList<QVariantList> calls;
        QTRY_COMPARE((calls = receivedCalls(daemon, "/org/freedesktop/Notifications", "Notify")).size(), 1);
        const auto hints = qdbus_cast<QVariantMap>(calls[0].value(6));
        QCOMPARE(hints.value("sound-name").toString(), "alarm-clock-elapsed");
        // The freedesktop hint is a byte: 2 is critical.
        QCOMPARE(hints.value("urgency").userType(), QMetaType::UChar);
        QCOMPARE(hints.value("urgency").value<uchar>(), uchar(2));
    }

    // The server's ids are kept only while it shows their notifications.
    void closedNotificationsAreForgotten() {
        DBusMock daemon(DBusMock::Bus::session, "notification_daemon", "org.freedesktop.Notifications");
        startOrFail(daemon);
        DBusNotifier notifier;
        for (const char* identifier : {"first", "second", "third"}) notifier.post({identifier, "Title", "Body"});
        QTRY_COMPARE(notifier.shownCount(), 3);
        // The mock numbers notifications from 1, in the order posted.
        for (const int serverId : {1, 3}) {
            const auto reply = daemon.call("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                           "CloseNotification", {serverId});
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        }
        QTRY_COMPARE(notifier.shownCount(), 1);

        notifier.post({"first", "Again", "Body"});   // closed: a new notification
        notifier.post({"second", "Again", "Body"});  // still shown: replaced
        QList<QVariantList> calls;
        QTRY_COMPARE((calls = receivedCalls(daemon, "/org/freedesktop/Notifications", "Notify")).size(), 5);
        QCOMPARE(calls[3].value(1).toUInt(), 0u);
        QCOMPARE(calls[4].value(1).toUInt(), 2u);
        QTRY_COMPARE(notifier.shownCount(), 2);
    }

    void wakeIsReportedWhenSleepEnds() {
        DBusMock logind(DBusMock::Bus::system, "logind", "org.freedesktop.login1");
        startOrFail(logind);
        LogindWakeMonitor monitor;
        QVERIFY(monitor.isListening());
        int wakes = 0;
        monitor.onWake = [&] { ++wakes; };
        const auto emitSignal = [&](const QString& name, bool value) {
            const auto reply = logind.call("/org/freedesktop/login1", "org.freedesktop.DBus.Mock", "EmitSignal",
                                           {"org.freedesktop.login1.Manager", name, "b",
                                            QVariantList{QVariant::fromValue(QDBusVariant(value))}});
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        };
        // Signals of one sender arrive in order: a later one that the test
        // hears itself marks when the monitor has had the earlier one.
        SignalCounter marks;
        QVERIFY(logind.connection().connect("org.freedesktop.login1", "/org/freedesktop/login1",
                                            "org.freedesktop.login1.Manager", "PrepareForShutdown", &marks,
                                            SLOT(count(bool))));
        emitSignal("PrepareForSleep", true);
        emitSignal("PrepareForShutdown", false);
        QTRY_COMPARE(marks.received, 1);
        QCOMPARE(wakes, 0);  // going to sleep is no wake
        emitSignal("PrepareForSleep", false);
        QTRY_COMPARE(wakes, 1);
    }

    void locationFixesAndTheirFailures() {
        // One fix at 52.52 N, 13.405 E with a horizontal dilution of 1.2.
        QByteArray nmea =
            "$GPRMC,120000.000,A,5231.200,N,01324.300,E,0.0,0.0,140526,,,A*69\r\n"
            "$GPGGA,120000.000,5231.200,N,01324.300,E,1,08,1.2,34.0,M,0.0,M,,*53\r\n";
        auto* buffer = new QBuffer(&nmea);
        buffer->open(QIODevice::ReadOnly);
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
        source->setDevice(buffer);
        source->setUserEquivalentRangeError(5.0);
        QtLocationProvider provider(source, std::chrono::milliseconds(500));
        buffer->setParent(&provider);
        QCOMPARE(provider.authorization(), LocationAuthorization::authorizedAlways);

        std::vector<LocationFix> fixes;
        QList<LocationError> errors;
        provider.onLocations = [&](const std::vector<LocationFix>& delivered) { fixes = delivered; };
        provider.onError = [&](const LocationError& error) { errors.append(error); };
        provider.requestLocation();
        QTRY_COMPARE(fixes.size(), size_t(1));
        QCOMPARE(fixes[0].latitude, 52.52);
        QCOMPARE(fixes[0].longitude, 13.405);
        QVERIFY(fixes[0].horizontalAccuracy >= 0);

        // Nothing more to read: the one-shot request times out, which only
        // means "no location for now".
        provider.requestLocation();
        QTRY_VERIFY(!errors.isEmpty());
        QCOMPARE(errors[0].code, 0);
    }

    // The data folder's lock guards without a runtime folder; the runtime
    // folder's lock guards a data folder that cannot hold its own, however
    // that folder's path is written; a lock given up is taken at the next
    // try, and its files are gone.
    void theLocksGuardTheFolderHoweverItIsNamed() {
        namespace fs = std::filesystem;
        QTemporaryDir home;
        const fs::path data = home.filePath("data").toStdString();
        const fs::path runtime = home.filePath("runtime").toStdString();
        const fs::path folder = data / "Corvane Valdrun";
        fs::create_directories(folder);
        fs::create_directories(runtime);

        auto holder = std::make_unique<InstanceLock>(folder, runtime);
        QCOMPARE(holder->outcome(), InstanceLock::Outcome::held);
        InstanceLock withoutRuntime(folder, std::nullopt);
        QCOMPARE(withoutRuntime.outcome(), InstanceLock::Outcome::heldByAnother);
        QCOMPARE(withoutRuntime.holder()->file, folder / "Valdrun.lock");
        QCOMPARE(withoutRuntime.holder()->pid, std::optional<qint64>(::getpid()));
        holder.reset();
        QVERIFY(!fs::exists(folder / "Valdrun.lock"));
        QVERIFY(fs::is_empty(runtime));
        QCOMPARE(withoutRuntime.tryAgain(), InstanceLock::Outcome::held);

        // A folder where the lock file belongs: only the runtime lock guards.
        const fs::path blocked = data / "Blocked";
        fs::create_directories(blocked / "Valdrun.lock");
        fs::create_symlink(data, home.filePath("link").toStdString());
        InstanceLock runtimeOnly(blocked, runtime);
        QCOMPARE(runtimeOnly.outcome(), InstanceLock::Outcome::held);
        for (const auto& written : {blocked, data / "." / "Blocked" / "",
                                    fs::path(home.filePath("link").toStdString()) / "Blocked"}) {
            InstanceLock other(written, runtime);
            QCOMPARE(other.outcome(), InstanceLock::Outcome::heldByAnother);
            QCOMPARE(other.holder()->file.parent_path(), runtime);
            QCOMPARE(other.holder()->pid, std::optional<qint64>(::getpid()));
        }
        InstanceLock unguarded(blocked, std::nullopt);
        QCOMPARE(unguarded.outcome(), InstanceLock::Outcome::failed);
        QVERIFY(unguarded.problem().contains(QStringLiteral("Valdrun.lock")));
    }

    // A later start asks the copy that holds the lock by the process ID its
    // lock files name: the runtime folder's, which the holder could write,
    // before the data folder's, which it may only have locked (empty on a
    // full disk, still naming whoever wrote it last when read-only); but not
    // a runtime file that a crashed copy left, and the data folder's word
    // when nothing else names the holder (it may run on another machine).
    // The data folder a lock makes, and those above it that were missing,
    // are the user's alone, whatever the umask; one that exists keeps its
    // mode.
    void theFoldersALockMakesAreTheUsersAlone() {
        namespace fs = std::filesystem;
        QTemporaryDir home;
        const fs::path data = home.filePath("data").toStdString();
        const fs::path folder = data / "Corvane Valdrun";
        const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(home.path().toStdString(), open);
        const mode_t formerMask = ::umask(022);
        {
            InstanceLock lock(folder, std::nullopt);
            QCOMPARE(lock.outcome(), InstanceLock::Outcome::held);
        }
        ::umask(formerMask);
        const auto modeOf = [](const fs::path& path) { return fs::status(path).permissions(); };
        QCOMPARE(modeOf(data), fs::perms::owner_all);
        QCOMPARE(modeOf(folder), fs::perms::owner_all);
        QCOMPARE(modeOf(home.path().toStdString()), open);
    }

    void theHolderIsTheProcessItsLockFilesName_data() {
        QTest::addColumn<bool>("holderHasRuntimeLock");
        QTest::addColumn<QByteArray>("dataFileText");     // over the holder's own; null: its own
        QTest::addColumn<QByteArray>("runtimeFileText");  // likewise
        QTest::addColumn<qint64>("named");                // 0: this process, the holder

        QProcess ended;
        ended.start(QStringLiteral("/bin/true"), {});
        QVERIFY(ended.waitForStarted());
        const QByteArray gone = QByteArray::number(ended.processId()) + "\nValdrun\n";
        QVERIFY(ended.waitForFinished());
        const QByteArray elsewhere = "999999999\nValdrun\nelsewhere.example\n";  // beyond any pid here

        QTest::newRow("data file empty") << true << QByteArray("") << QByteArray() << qint64(0);
        QTest::newRow("data file naming another process") << true << QByteArray("1\nValdrun\n") << QByteArray()
                                                           << qint64(0);
        QTest::newRow("runtime file of a crashed copy") << false << QByteArray() << gone << qint64(0);
        QTest::newRow("data file alone, naming a holder elsewhere")
            << false << elsewhere << QByteArray() << qint64(999999999);
    }
    void theHolderIsTheProcessItsLockFilesName() {
        QFETCH(bool, holderHasRuntimeLock);
        QFETCH(QByteArray, dataFileText);
        QFETCH(QByteArray, runtimeFileText);
        QFETCH(qint64, named);
        namespace fs = std::filesystem;
        QTemporaryDir home;
        const fs::path folder = home.filePath("data").toStdString();
        const fs::path runtime = home.filePath("runtime").toStdString();
        fs::create_directories(folder);
        fs::create_directories(runtime);
        fs::path runtimeFile;  // named as a copy names it
        {
            const InstanceLock first(folder, runtime);
            runtimeFile = fs::directory_iterator(runtime)->path();
        }
        const auto overwrite = [](const fs::path& file, const QByteArray& text) {
            if (!text.isNull()) std::ofstream(file, std::ios::binary).write(text.constData(), text.size());
        };

        const InstanceLock holder(folder, holderHasRuntimeLock ? std::optional(runtime) : std::nullopt);
        QCOMPARE(holder.outcome(), InstanceLock::Outcome::held);
        overwrite(folder / "Valdrun.lock", dataFileText);
        overwrite(runtimeFile, runtimeFileText);

        const InstanceLock later(folder, runtime);
        QCOMPARE(later.outcome(), InstanceLock::Outcome::heldByAnother);
        QCOMPARE(later.holder()->pid, std::optional<qint64>(named == 0 ? ::getpid() : named));
    }

    // Without $XDG_RUNTIME_DIR the runtime lock goes to a folder in /tmp,
    // where anyone may have made that name first: it is taken only when it
    // is a folder of this user's alone, what is found is left as it is, and
    // the log is told why it is not taken.
    void aPrivateFolderIsTakenOnlyWhenItIsThisUsersAlone_data() {
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("whyNot");  // empty: taken
        QTest::newRow("nothing: made") << "nothing" << "";
        QTest::newRow("this user's folder") << "own folder" << "";
        QTest::newRow("a folder open to others") << "open folder" << "is open to other users (mode 0755)";
        QTest::newRow("another user's folder") << "other's folder" << "belongs to another user (user ID 65534)";
        QTest::newRow("a link to this user's folder") << "link" << "is a symbolic link";
        QTest::newRow("a file") << "file" << "is not a folder";
        QTest::newRow("no folder to make it in") << "no parent" << "could not be made: No such file or directory";
    }
    void aPrivateFolderIsTakenOnlyWhenItIsThisUsersAlone() {
        QFETCH(QString, found);
        QFETCH(QString, whyNot);
        namespace fs = std::filesystem;
        QTemporaryDir temporary;
        const fs::path parent = fs::path(temporary.path().toStdString()) / (found == "no parent" ? "missing" : "");
        const fs::path path = parent / "valdrun-private";
        const fs::path own = fs::path(temporary.path().toStdString()) / "own";
        QCOMPARE(::mkdir(own.c_str(), 0700), 0);
        if (found == "own folder") QCOMPARE(::mkdir(path.c_str(), 0700), 0);
        if (found == "open folder") {
            QCOMPARE(::mkdir(path.c_str(), 0700), 0);
            QCOMPARE(::chmod(path.c_str(), 0755), 0);
        }
        if (found == "other's folder") {
            QCOMPARE(::mkdir(path.c_str(), 0700), 0);
            if (::chown(path.c_str(), 65534, 65534) != 0) QSKIP("only root can give a folder away");
        }
        if (found == "link") fs::create_directory_symlink(own, path);
        if (found == "file") std::ofstream(path).put('x');
        struct stat before {};
        const bool existed = ::lstat(path.c_str(), &before) == 0;

        const auto folder = privateFolderIn(parent, "valdrun-private");
        const bool taken = whyNot.isEmpty();
        QCOMPARE(folder.folder.has_value(), taken);
        QCOMPARE(folder.whyNot, whyNot);
        struct stat after {};
        QCOMPARE(::lstat(path.c_str(), &after) == 0, existed || taken);
        if (taken) {
            QCOMPARE(*folder.folder, path);
            QVERIFY(S_ISDIR(after.st_mode));
            QCOMPARE(after.st_mode & 0777, 0700u);
            QCOMPARE(after.st_uid, ::geteuid());
        } else if (existed) {
            QCOMPARE(after.st_mode, before.st_mode);
            QCOMPARE(after.st_uid, before.st_uid);
        }
    }

    void finderSoundIsBundled() {
        QFile sound(":/sounds/finder-tick.wav");
        QVERIFY(sound.open(QIODevice::ReadOnly));
        const QByteArray header = sound.read(12);
        QVERIFY(header.startsWith("RIFF") && header.endsWith("WAVE"));
        QtSoundPlayer player;
        player.play();  // without an audio device nothing is heard, and nothing fails
        // Qt 6.4 deadlocks at exit when a sound is still being read then.
        QTRY_VERIFY(player.isLoaded());
    }
};

QTEST_GUILESS_MAIN(PlatformServicesTests)
#include "PlatformServicesTests.moc"
