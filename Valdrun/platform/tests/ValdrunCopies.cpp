/*
 * Starts the real program as a child process over a throwaway home folder and watches it. Home
 * collects settings in a map, writes them to a settings file at each start(), points the XDG
 * variables at its own subfolders, then launches the executable, possibly through wrapper
 * commands. The free functions poll the event loop, check session-bus ownership, signal and stop a
 * copy, and read its peak memory. The signal helpers need a copy that start() has already
 * launched.
 */
#include <QtTest>

#include "Valdrun/platform/tests/ValdrunCopies.h"

#include "Valdrun/tests/doubles/DBusMock.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QUrl>

#include <signal.h>

#include <fstream>

namespace valdrun::testing {

namespace fs = std::filesystem;

namespace {

const QString busName = QStringLiteral("com.corvane.Valdrun");

}  // namespace

Home::Home() {
    // QVERIFY returns from the constructor on failure, so the tiles setting below is then never
    // added.
    QVERIFY(folder_.isValid());
    settings_.insert(QStringLiteral("tiles.urlTemplate"),
                     QUrl::fromLocalFile(path("tiles")).toString() + QStringLiteral("/{z}/{x}/{y}.png"));
}

fs::path Home::dataHome() const { return fs::path(path("data").toStdString()); }

void Home::start(QProcess& copy, const QStringList& environment, const QStringList& wrappers) const {
    QDir().mkpath(path("config/Corvane"));
    // Rewritten on every start, so setSetting() calls made between two starts reach the second
    // copy.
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
    // XDG requires the runtime folder to be accessible by its owner only (0700).
    QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    variables.insert("XDG_RUNTIME_DIR", path("runtime"));
    // Keeps a bridge path from the test's own environment from reaching the copy; tests pass one
    // back through `environment`.
    variables.remove("CORVANE_TARNWICK_PATH");
    // The windows' known leak in Qt (see the file) must not fail the exit.
    variables.insert("ASAN_OPTIONS", variables.value("ASAN_OPTIONS") + ":fast_unwind_on_malloc=0");
    variables.insert("LSAN_OPTIONS", QStringLiteral("suppressions=" QT_QUICK_LEAKS));
    // Applied after the defaults, so entries override them; "A=b=c" sets A to "b=c" because only
    // the first '=' splits.
    for (const auto& variable : environment) {
        if (variable.contains('=')) {
            variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
        } else {
            variables.remove(variable);
        }
    }
    copy.setProcessEnvironment(variables);
    copy.setProcessChannelMode(QProcess::SeparateChannels);
    // With wrappers {runner, overlay, name}, the runner is launched and the overlay, the name and
    // the executable become its arguments.
    QStringList command = wrappers;
    command.append(QStringLiteral(VALDRUN_EXECUTABLE));
    copy.start(command.front(), command.mid(1));
    QVERIFY2(copy.waitForStarted(), qPrintable(copy.errorString()));
}

QStringList Home::usbPort(const QString& name) const {
    return {QStringLiteral(USB_PORT_RUNNER), path("overlay"), name};
}

QStringList privateNamespaces(const QStringList& options) {
    return QStringList{QStringLiteral(NAMESPACE_RUNNER)} + options + QStringList{QStringLiteral("--")};
}

bool eventually(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    // Checked before any wait, so a condition that already holds returns true at once, even with
    // zero milliseconds.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(50);
    }
    return true;
}

bool ownsTheBusName(const QProcess& copy) {
    auto* bus = QDBusConnection::sessionBus().interface();
    // No bus interface, or a copy with process id 0 (not running), counts as not owning the name.
    return bus && copy.processId() > 0 && bus->isServiceRegistered(busName).value() &&
           bus->servicePid(busName).value() == copy.processId();
}

void needPrivateBuses() {
    if (!onPrivateBuses()) QSKIP("no private buses: start the test through run-with-dbusmock.sh");
}

void sendSignal(const QProcess& copy, int signal) {
    const qint64 pid = copy.processId();
    QVERIFY2(copy.state() == QProcess::Running && pid > 0, "the copy to signal does not run");
    QCOMPARE(::kill(pid_t(pid), signal), 0);
}

void quitCleanly(QProcess& copy) {
    sendSignal(copy, SIGTERM);
    // A failed QCOMPARE returns only from sendSignal, so this check avoids waiting on a copy that
    // was never signalled.
    if (QTest::currentTestFailed()) return;
    QVERIFY(copy.waitForFinished(generously));
    QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.exitCode(), 0);
}

std::optional<long> peakMemoryKilobytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmHWM:")) continue;
        bool ok = false;
        // For "VmHWM:   5120 kB", this yields "5120 kB", then "5120", then 5120.
        const long kilobytes = line.mid(6).trimmed().split(' ').front().toLong(&ok);
        if (ok) return kilobytes;
    }
    return std::nullopt;
}

}  // namespace valdrun::testing
