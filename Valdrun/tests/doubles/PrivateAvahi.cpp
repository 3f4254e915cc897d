/*
 * Runs the helper programs behind private-network discovery tests. ReadyProcess starts a program
 * and reads its output until a ready text appears. PrivateAvahi writes a loopback-only daemon
 * configuration and builds the daemon and its publishers as ReadyProcesses. configure must come
 * before startDaemon, which passes the path configure stored.
 */
#include "Valdrun/tests/doubles/PrivateAvahi.h"

#include <net/if.h>

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>

namespace valdrun::testing {

ReadyProcess::ReadyProcess(const QString& program, const QStringList& arguments, const QByteArray& readyText) {
    process_.setProgram(program);
    process_.setArguments(arguments);
    // Merged channels let the ready text be found whether the program writes it to standard output
    // or to standard error.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start();
    const bool started = process_.waitForStarted(5000);
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    // Polls in 200 ms steps for at most 10 s and stops early when the program exits. If the start
    // fails within 5 s, the loop is skipped and the process is not ready.
    while (started && !output.contains(readyText) && waited.elapsed() < 10000 &&
           process_.state() == QProcess::Running) {
        process_.waitForReadyRead(200);
        output += process_.readAll();
    }
    ready_ = output.contains(readyText);
    if (!ready_) qWarning().noquote() << program << "did not become ready:" << output;
}

ReadyProcess::~ReadyProcess() { stop(); }

void ReadyProcess::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();  // by its pid
    // Asks the program to terminate first, and kills it only when it has not finished within 5 s.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

bool PrivateAvahi::onPrivateNetwork() { return qEnvironmentVariable("VALDRUN_PRIVATE_NETWORK") == "1"; }

QStringList PrivateAvahi::interfaceNames() {
    QStringList names;
    if (auto* interfaces = if_nameindex()) {
        // The array ends at an entry whose index is 0. A null result from if_nameindex yields an
        // empty list.
        for (auto* i = interfaces; i->if_index != 0; ++i) names << QString::fromUtf8(i->if_name);
        if_freenameindex(interfaces);
    }
    return names;
}

bool PrivateAvahi::configure(const QString& folder) {
    config_ = folder + QStringLiteral("/avahi-daemon.conf");
    QFile file(config_);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write("[server]\nuse-ipv4=yes\nuse-ipv6=yes\nallow-interfaces=lo\nenable-dbus=yes\n"
                      "[wide-area]\nenable-wide-area=no\n"
                      "[publish]\npublish-hinfo=no\npublish-workstation=no\n") > 0;
}

std::unique_ptr<ReadyProcess> PrivateAvahi::startDaemon() const {
    return std::make_unique<ReadyProcess>(
        QStringLiteral("avahi-daemon"),
        QStringList{"-f", config_, "--no-drop-root", "--no-chroot", "--no-rlimits", "--no-proc-title"},
        "Server startup complete");
}

std::unique_ptr<ReadyProcess> PrivateAvahi::publish(const QString& name, const QString& type, int port) {
    return std::make_unique<ReadyProcess>(QStringLiteral("avahi-publish"),
                                          QStringList{"-s", name, type, QString::number(port)},
                                          "Established under name");
}

}  // namespace valdrun::testing
