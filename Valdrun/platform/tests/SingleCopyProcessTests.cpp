// One copy of the real Valdrun program on one data folder, as users meet
// the guard: lock files that no running copy holds, a start while a copy
// quits, two starts at the same instant, a data folder that cannot hold a
// lock or its text (read-only, a full disk), a folder in /tmp standing in for
// the runtime folder that is not this user's alone, a copy asked for a window
// as it begins to quit, and a quit while a map tile's host name is still
// being looked up.
// Each test runs copies offscreen over a home of its own (ValdrunCopies.h),
// on the private session bus of run-with-dbusmock.sh.

#include <QtTest>

#include "Valdrun/platform/tests/ValdrunCopies.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <memory>

using namespace valdrun::testing;
namespace fs = std::filesystem;

namespace {

const QString portName = QStringLiteral("ttyACM77");

// The lines a lock file of QLockFile's kind holds.
QByteArray lockText(qint64 pid, const QByteArray& host, const QByteArray& machine, const QByteArray& boot) {
    return QByteArray::number(pid) + "\nValdrun\n" + host + '\n' + machine + '\n' + boot + '\n';
}

void writeFile(const fs::path& path, const QByteArray& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

QByteArray readFile(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits until `copy` owns the bus name or has ended; true when it runs.
bool runsAndAnswers(const QProcess& copy) {
    return eventually([&] { return ownsTheBusName(copy) || copy.state() == QProcess::NotRunning; }) &&
           copy.state() == QProcess::Running;
}

QString whatItSaid(QProcess& copy) { return QString::fromUtf8(copy.readAllStandardError()); }

// A stand-in bridge that connects and, at the end of its input, stays a
// while (ignoring SIGTERM), as a bridge whose radio keeps it busy: the
// application then waits for it as long as its quit allows. The file
// `started` appears when it starts, `ended` when its input ends.
QStringList lingeringBridge(const Home& home, const QString& started, const QString& ended) {
    const QString plan = home.path("lingering-bridge.json");
    QFile file(plan);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(QJsonDocument(QJsonObject{
                                 {"answers", QJsonArray{QJsonArray{
                                                 R"({"event":"connected","port":"{port}","protocolVersion":1,)"
                                                 R"("requestID":"{id}","status":"Connected"})"
                                                 "\n"}}},
                                 {"started", started},
                                 {"eof", ended},
                                 {"busyAtEnd", 10},
                                 {"ignoreTerminate", true},
                             })
                   .toJson());
    return {QStringLiteral("CORVANE_TARNWICK_PATH=" FAKE_BRIDGE), "FAKE_BRIDGE_PLAN=" + plan};
}

// The options of privateNamespaces() for a /tmp of the copy's own that keeps
// its home folder, and the program with everything of the checkout it runs
// with (the build, the test scripts), where those lie in the real /tmp.
QStringList privateTmpKeeping(const Home& home) {
    QStringList options;
    for (const QString& folder : {QString::fromStdString(home.dataHome().parent_path().string()),
                                  QStringLiteral(VALDRUN_SOURCE_DIR), QStringLiteral(VALDRUN_BINARY_DIR)}) {
        options << QStringLiteral("--private-tmp") << folder;
    }
    return options;
}

// A wrapper that fills the file system holding `folder` (a small disk) up
// before it runs the rest.
QStringList fillingUp(const QString& folder) {
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
            QStringLiteral(R"(cat /dev/zero >"$0/filler" 2>/dev/null; exec "$@")"), folder};
}

// A wrapper that runs the rest in the mount namespace of `copy`, which sees
// the disks that its wrappers made.
QStringList inMountNamespaceOf(const QProcess& copy) {
    return {QStringLiteral("nsenter"), QStringLiteral("--target"), QString::number(copy.processId()),
            QStringLiteral("--mount"), QStringLiteral("--")};
}

// `path` as `copy` sees it, in its own mount namespace.
fs::path asSeenBy(const QProcess& copy, const fs::path& path) {
    return fs::path("/proc/" + std::to_string(copy.processId()) + "/root") / path.relative_path();
}

// The folder in /tmp that stands in for the runtime folder of this user.
fs::path standInFolder() { return "/tmp/valdrun-" + std::to_string(::geteuid()); }

// A wrapper that, in a private /tmp, has the shell command `making` put
// something in the place of the stand-in folder (which it gets as $0), then
// runs the rest. `making` exits with status 77 when it cannot be done here.
QStringList withStandInFolder(const QString& making) {
    return {QStringLiteral("/bin/sh"), QStringLiteral("-c"), "set -e; " + making + R"(; exec "$@")",
            QString::fromStdString(standInFolder().string())};
}

// What lies at `path`, in the terms the stand-in folder is checked by.
QString whatLiesAt(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return QStringLiteral("nothing");
    if (S_ISLNK(status.st_mode)) return "a link to " + QString::fromStdString(fs::read_symlink(path).string());
    if (!S_ISDIR(status.st_mode)) return QStringLiteral("a file");
    return QStringLiteral("an %1 folder of user %2, mode %3")
        .arg(fs::is_empty(path) ? "empty" : "filled")
        .arg(status.st_uid)
        .arg(QString::number(status.st_mode & 07777, 8).rightJustified(4, u'0'));
}

// The lock files in `tmp`, the copy's /tmp, and its folders, but for those
// that privateTmpKeeping() keeps there.
QStringList lockFilesIn(const fs::path& tmp, const QStringList& keepingOptions) {
    std::set<fs::path> kept;  // their top folders in /tmp
    for (qsizetype i = 1; i < keepingOptions.size(); i += 2) {
        const fs::path folder = fs::weakly_canonical(keepingOptions[i].toStdString());
        const fs::path inTmp = folder.lexically_relative("/tmp");
        if (!inTmp.empty() && *inTmp.begin() != "..") kept.insert(tmp / *inTmp.begin());
    }
    QStringList found;
    for (auto it = fs::recursive_directory_iterator(tmp); it != fs::recursive_directory_iterator(); ++it) {
        if (kept.contains(it->path())) it.disable_recursion_pending();
        if (it->path().extension() == ".lock") found << QString::fromStdString(it->path().string());
    }
    return found;
}

// Whether the process (its main thread) has stopped on a signal.
bool isStopped(pid_t pid) {
    const QByteArray status = readFile("/proc/" + std::to_string(pid) + "/stat");
    return status.mid(status.lastIndexOf(')') + 2, 1) == "T";
}

// Whether the process has a socket towards the name server that the
// --unanswered-dns namespace names (10.53.0.53, port 53): a lookup waits.
bool looksUpAHostName(qint64 pid) {
    QFile sockets(QStringLiteral("/proc/%1/net/udp").arg(pid));
    if (!sockets.open(QIODevice::ReadOnly)) return false;
    return sockets.readAll().contains("3500350A:0035");
}

}  // namespace

class SingleCopyProcessTests : public QObject {
    Q_OBJECT

private slots:
    // A lock file that no running copy holds is taken over, whatever it says:
    // a crash's, one restored from a backup onto another machine, one from a
    // machine sharing the home, or a power cut's empty or zeroed file.
    void aLockThatNoRunningCopyHoldsIsTakenOver_data() {
        QTest::addColumn<QByteArray>("lock");
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        const QByteArray machine = QSysInfo::machineUniqueId();
        const QByteArray boot = QSysInfo::bootUniqueId();

        QProcess ended;
        ended.start(QStringLiteral("/bin/true"), {});
        QVERIFY(ended.waitForStarted());
        const qint64 deadPid = ended.processId();
        QVERIFY(ended.waitForFinished());

        // A live process that an earlier lock would take for a copy: one
        // named Valdrun, as a reused process id after a restart may be.
        if (!holderLookalikeFolder_.isValid()) QFAIL("no folder for the look-alike");
        const QString lookalike = holderLookalikeFolder_.filePath(QStringLiteral("Valdrun"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), lookalike) || QFile::exists(lookalike));
        holderLookalike_ = std::make_unique<QProcess>();
        holderLookalike_->start(lookalike, {QStringLiteral("600")});
        QVERIFY(holderLookalike_->waitForStarted());
        const qint64 livePid = holderLookalike_->processId();

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("NUL bytes") << QByteArray(96, '\0');
        QTest::newRow("dead process") << lockText(deadPid, host, machine, boot);
        QTest::newRow("other machine id") << lockText(livePid, host, "0123456789abcdef0123456789abcdef", boot);
        QTest::newRow("other host") << QByteArray::number(livePid) + "\nValdrun\nelsewhere.example\n";
        QTest::newRow("live unrelated process") << lockText(livePid, host, machine, boot);
    }
    void aLockThatNoRunningCopyHoldsIsTakenOver() {
        QFETCH(QByteArray, lock);
        needPrivateBuses();
        Home home;
        writeFile(home.lockFile(), lock);

        QProcess copy;
        home.start(copy);
        QVERIFY2(runsAndAnswers(copy), qPrintable(whatItSaid(copy)));
        // The file now names this copy.
        QVERIFY(readFile(home.lockFile()).startsWith(QByteArray::number(copy.processId()) + "\nValdrun\n"));
        quitCleanly(copy);
        QVERIFY(!fs::exists(home.lockFile()));
    }
    void cleanupTestCase() {
        if (holderLookalike_) {
            holderLookalike_->kill();
            holderLookalike_->waitForFinished();
        }
    }

    // Starting again while the running copy quits (it waits for its bridge)
    // leaves a copy running: the new start waits for the old copy to end.
    void aStartDuringAQuitRunsOnceTheFirstIsGone() {
        needPrivateBuses();
        Home home;
        home.setSetting("serialPort", "/dev/" + portName);
        const QString bridgeStarted = home.path("bridge-started");
        const QString bridgeEnded = home.path("bridge-ended");
        QProcess quitting;
        home.start(quitting, lingeringBridge(home, bridgeStarted, bridgeEnded), home.usbPort(portName));
        QVERIFY(eventually([&] { return QFile::exists(bridgeStarted) || quitting.state() == QProcess::NotRunning; }));
        if (quitting.state() == QProcess::NotRunning && quitting.exitCode() == wrapperUnavailable) {
            QSKIP(qPrintable("no USB port can be made here: " + whatItSaid(quitting)));
        }
        QVERIFY(runsAndAnswers(quitting));

        sendSignal(quitting, SIGTERM);
        // It gives up its bus name once its event loop has ended: it then
        // closes its windows and waits for its bridge, as long as what is
        // left of its grace period allows. On a slow machine nothing of it
        // may be left by then, and the bridge is ended at once, before it
        // sees its input end; the copy is still closing meanwhile.
        QVERIFY(eventually([&] { return !ownsTheBusName(quitting); }));
        QVERIFY2(quitting.state() == QProcess::Running, "the copy ended before a later start could meet it");
        QProcess next;
        home.start(next);
        QVERIFY(quitting.waitForFinished(generously));
        QCOMPARE(quitting.exitCode(), 0);
        QVERIFY2(runsAndAnswers(next), qPrintable(whatItSaid(next)));
        quitCleanly(next);
    }

    // Two starts at the same instant: one runs, the other has it show a
    // window and leaves, both with status 0.
    void simultaneousStartsLeaveOneCopy() {
        needPrivateBuses();
        // Forty starts: the leak check at each end (which other tests make)
        // would double the time.
        const QStringList noLeakCheck{"ASAN_OPTIONS=detect_leaks=0"};
        for (int pair = 0; pair < 20; ++pair) {
            Home home;
            QProcess first;
            QProcess second;
            home.start(first, noLeakCheck);
            home.start(second, noLeakCheck);
            QVERIFY(eventually(
                [&] { return first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning; }));
            QProcess& left = first.state() == QProcess::NotRunning ? first : second;
            QProcess& running = &left == &first ? second : first;
            QVERIFY2(left.exitStatus() == QProcess::NormalExit && left.exitCode() == 0,
                     qPrintable(QStringLiteral("pair %1: %2").arg(pair).arg(whatItSaid(left))));
            QVERIFY2(runsAndAnswers(running), qPrintable(QStringLiteral("pair %1").arg(pair)));
            quitCleanly(running);
            if (QTest::currentTestFailed()) return;
        }
    }

    // A data folder mounted read-only cannot hold a new lock file, and the
    // one it holds still names whoever wrote it; on a full disk the lock
    // file stays empty. The lock in the runtime folder (without
    // $XDG_RUNTIME_DIR, the one in /tmp that stands in for it) still keeps a
    // second copy off the data, and names the running copy, which that
    // start has show a window.
    void aReadOnlyOrFullDataFolderStillAdmitsOneCopy_data() {
        QTest::addColumn<QString>("disk");
        QTest::addColumn<bool>("lockFileLeft");  // one naming another process
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("read-only, no lock file") << "--read-only" << false << true;
        QTest::newRow("read-only, no lock file, no runtime folder") << "--read-only" << false << false;
        QTest::newRow("read-only, lock file naming another process") << "--read-only" << true << true;
        QTest::newRow("full, lock file left empty") << "--small-disk" << false << true;
    }
    void aReadOnlyOrFullDataFolderStillAdmitsOneCopy() {
        QFETCH(QString, disk);
        QFETCH(bool, lockFileLeft);
        QFETCH(bool, runtimeFolder);
        needPrivateBuses();
        Home home;
        const QString folder = QString::fromStdString(home.meshDataFolder().string());
        fs::create_directories(home.meshDataFolder());
        fs::create_directories(home.monitorsFolder());
        const QByteArray left = lockText(4242, QSysInfo::machineHostName().toUtf8(), QSysInfo::machineUniqueId(),
                                         QSysInfo::bootUniqueId());
        if (lockFileLeft) writeFile(home.lockFile(), left);
        const QStringList environment = runtimeFolder ? QStringList() : QStringList{"XDG_RUNTIME_DIR"};
        // The folder in /tmp that then stands in lies in a /tmp of these
        // copies' own, as another user's or a test's may lie in the real one.
        const QStringList privateTmp = runtimeFolder ? QStringList() : privateTmpKeeping(home);
        const bool fullDisk = disk == "--small-disk";
        const QStringList wrappers =
            fullDisk ? privateNamespaces(QStringList{disk, folder, QStringLiteral("256")} + privateTmp) +
                           fillingUp(folder)
                     : privateNamespaces(QStringList{disk, folder} + privateTmp);

        QProcess first;
        home.start(first, environment, wrappers);
        const bool runs = runsAndAnswers(first);
        if (!runs && first.exitCode() == wrapperUnavailable) QSKIP(qPrintable(whatItSaid(first)));
        QVERIFY(runs);
        // The folder could not take the holder's lock file, or its text.
        const fs::path lockSeen = asSeenBy(first, home.lockFile());
        if (fullDisk) {
            QCOMPARE(readFile(lockSeen), QByteArray());
        } else {
            QCOMPARE(fs::exists(lockSeen), lockFileLeft);
            QCOMPARE(readFile(lockSeen), lockFileLeft ? left : QByteArray());
        }

        QProcess second;
        // On the same disk and /tmp: the first copy's small disk and private
        // /tmp are in its namespace.
        home.start(second, environment, fullDisk || !runtimeFolder ? inMountNamespaceOf(first) : wrappers);
        QVERIFY2(second.waitForFinished(generously), "the second copy runs beside the first");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, qPrintable(whatItSaid(second)));
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(ownsTheBusName(first));
        quitCleanly(first);
    }

    // Without $XDG_RUNTIME_DIR a folder in /tmp stands in for the runtime
    // folder, but anyone may have made it first. When it is not this user's
    // alone, or cannot be made, the copy runs all the same, and says in its
    // log which folder it did not use, why, and what guards the data then:
    // the data folder's lock file, which keeps a later start off, or, in a
    // read-only data folder without it, nothing. What was found in /tmp is
    // left as it was, with no lock file in it. The copies of each row have a
    // /tmp of their own: the real stand-in folder is never touched.
    void aStandInRuntimeFolderNotThisUsersAloneIsNamedInTheLog_data() {
        QTest::addColumn<QString>("making");  // with the folder as $0
        QTest::addColumn<bool>("readOnlyData");
        QTest::addColumn<QString>("whyNot");
        QTest::addColumn<QString>("left");  // what lies in its place while the copies run
        const QString folder = QString::fromStdString(standInFolder().string());
        const QString openFolder = QStringLiteral("an empty folder of user %1, mode 0755").arg(::geteuid());
        QTest::newRow("open to others") << R"(mkdir -m 0755 "$0")" << false << "is open to other users (mode 0755)"
                                        << openFolder;
        QTest::newRow("another user's") << R"(mkdir -m 0700 "$0"; chown 65534:65534 "$0" || exit 77)" << false
                                        << "belongs to another user (user ID 65534)"
                                        << "an empty folder of user 65534, mode 0700";
        QTest::newRow("a link to a folder of this user's")
            << R"(mkdir -m 0700 "$0-target"; ln -s "$0-target" "$0")" << false << "is a symbolic link"
            << "a link to " + folder + "-target";
        QTest::newRow("a file") << R"(: >"$0")" << false << "is not a folder" << "a file";
        QTest::newRow("a read-only /tmp") << "mount -o remount,ro /tmp" << false
                                          << "could not be made: Read-only file system" << "nothing";
        QTest::newRow("open to others, read-only data folder")
            << R"(mkdir -m 0755 "$0")" << true << "is open to other users (mode 0755)" << openFolder;
    }
    void aStandInRuntimeFolderNotThisUsersAloneIsNamedInTheLog() {
        QFETCH(QString, making);
        QFETCH(bool, readOnlyData);
        QFETCH(QString, whyNot);
        QFETCH(QString, left);
        needPrivateBuses();
        Home home;
        const QStringList environment{"XDG_RUNTIME_DIR"};
        QStringList options = privateTmpKeeping(home);
        if (readOnlyData) {
            fs::create_directories(home.meshDataFolder());
            fs::create_directories(home.monitorsFolder());
            options << QStringLiteral("--read-only") << QString::fromStdString(home.meshDataFolder().string());
        }
        QProcess first;
        home.start(first, environment, privateNamespaces(options) + withStandInFolder(making));
        const bool runs = runsAndAnswers(first);
        if (!runs && first.exitCode() == wrapperUnavailable) QSKIP(qPrintable(whatItSaid(first)));
        // Not QVERIFY2, which would read what it said before the check below.
        if (!runs) QFAIL(qPrintable("the copy did not run: " + whatItSaid(first)));

        if (!readOnlyData) {
            QProcess second;
            home.start(second, environment, inMountNamespaceOf(first));
            QVERIFY2(second.waitForFinished(generously), "the second copy runs beside the first");
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QVERIFY2(second.exitCode() == 0, qPrintable(whatItSaid(second)));
            QVERIFY(ownsTheBusName(first));
        }
        QCOMPARE(whatLiesAt(asSeenBy(first, standInFolder())), left);
        QCOMPARE(lockFilesIn(asSeenBy(first, "/tmp"), privateTmpKeeping(home)), QStringList());
        quitCleanly(first);

        const QString guard = readOnlyData ? QStringLiteral("Nothing keeps a second copy off the data folder.")
                                           : QStringLiteral("Only the lock file %1 keeps a second copy off the "
                                                            "data folder.")
                                                 .arg(QString::fromStdString(home.lockFile().string()));
        const QString expected = QStringLiteral("The lock in the runtime folder is not held: $XDG_RUNTIME_DIR is "
                                                "not set, and %1, which stands in for it, %2. %3")
                                     .arg(QString::fromStdString(standInFolder().string()), whyNot, guard);
        const QString said = whatItSaid(first);
        QVERIFY2(said.split('\n').contains(expected), qPrintable("expected the line\n" + expected + "\nin\n" + said));
    }

    // A later start that asks once the running copy has begun to quit is
    // refused, so that it waits for that copy to end and runs, instead of
    // leaving on the word of a copy that is about to go. Here the signal
    // comes first for sure: the copy, held still, gets it (on its main
    // thread, where the question is handled) before the question, and
    // handles both only once it goes on.
    void aCopyThatHasBegunToQuitShowsNoWindowToALaterStart() {
        needPrivateBuses();
        Home home;
        QProcess copy;
        home.start(copy);
        QVERIFY2(runsAndAnswers(copy), qPrintable(whatItSaid(copy)));
        const auto pid = pid_t(copy.processId());

        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QVERIFY(eventually([&] { return isStopped(pid); }));
        QDBusConnection bus = QDBusConnection::sessionBus();
        auto activate = QDBusMessage::createMethodCall(QStringLiteral("com.corvane.Valdrun"),
                                                       QStringLiteral("/com/corvane/Valdrun"),
                                                       QStringLiteral("org.freedesktop.Application"),
                                                       QStringLiteral("Activate"));
        activate << QVariantMap();
        QDBusPendingCall asked = bus.asyncCall(activate, generously);
        // The bus answers in order: once it has answered this, it has passed
        // the question on.
        QVERIFY(bus.interface()->isServiceRegistered(QStringLiteral("com.corvane.Valdrun")).value());
        QCOMPARE(::syscall(SYS_tgkill, pid, pid, SIGTERM), 0);
        QCOMPARE(::kill(pid, SIGCONT), 0);

        asked.waitForFinished();
        QVERIFY2(asked.isError(), "the quitting copy said that it showed a window");
        QVERIFY(copy.waitForFinished(generously));
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 0);
    }

    // A map tile whose host name DNS never answers must not hold the end of
    // the process up, nor may it add to the time a bridge that lingers
    // takes: the quit ends within its one grace period (2 s).
    void aQuitWithAnUnansweredHostLookupEndsWithinTheGracePeriod_data() {
        QTest::addColumn<bool>("withBridge");
        QTest::addColumn<int>("withinMs");
        QTest::newRow("no bridge") << false << 2000;
        // The bridge has all of the grace period but its last half second,
        // which the end of the process keeps; the system's time to take a
        // sanitized process down on a loaded machine (up to half a second)
        // may overrun it. Two periods stacked took 2.5 s before any of that.
        QTest::newRow("a bridge that lingers") << true << 2500;
    }
    void aQuitWithAnUnansweredHostLookupEndsWithinTheGracePeriod() {
        QFETCH(bool, withBridge);
        QFETCH(int, withinMs);
        needPrivateBuses();
        Home home;
        home.setSetting("tiles.urlTemplate", "https://tiles.unanswered.test/{z}/{x}/{y}.png");
        QVERIFY(QDir().mkpath(home.path("resolver")));
        // The leak check at the end is the sanitizer's time, not the program's.
        QStringList environment{"ASAN_OPTIONS=detect_leaks=0"};
        QStringList wrappers = privateNamespaces({QStringLiteral("--unanswered-dns"), home.path("resolver")});
        const QString bridgeStarted = home.path("bridge-started");
        if (withBridge) {
            home.setSetting("serialPort", "/dev/" + portName);
            environment += lingeringBridge(home, bridgeStarted, home.path("bridge-ended"));
            wrappers += home.usbPort(portName);
        }
        QProcess copy;
        home.start(copy, environment, wrappers);
        QVERIFY(eventually([&] {
            const bool ready = looksUpAHostName(copy.processId()) && (!withBridge || QFile::exists(bridgeStarted));
            return ready || copy.state() == QProcess::NotRunning;
        }));
        if (copy.state() == QProcess::NotRunning && copy.exitCode() == wrapperUnavailable) {
            QSKIP(qPrintable(whatItSaid(copy)));
        }
        QVERIFY(runsAndAnswers(copy));

        QElapsedTimer quitting;
        quitting.start();
        sendSignal(copy, SIGTERM);
        QVERIFY(copy.waitForFinished(generously));
        const qint64 took = quitting.elapsed();
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 0);
        QVERIFY2(took < withinMs, qPrintable(QStringLiteral("quitting took %1 ms").arg(took)));
    }

private:
    QTemporaryDir holderLookalikeFolder_;
    std::unique_ptr<QProcess> holderLookalike_;
};

QTEST_GUILESS_MAIN(SingleCopyProcessTests)
#include "SingleCopyProcessTests.moc"
