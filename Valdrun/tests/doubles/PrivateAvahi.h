#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace valdrun::testing {

// A helper program that is ready once a given text appears in its output;
// stopped (by its pid) when it goes.
class ReadyProcess {
public:
    ReadyProcess(const QString& program, const QStringList& arguments, const QByteArray& readyText);
    ~ReadyProcess();
    ReadyProcess(const ReadyProcess&) = delete;
    ReadyProcess& operator=(const ReadyProcess&) = delete;

    bool ready() const { return ready_; }
    void stop();

private:
    QProcess process_;
    bool ready_ = false;
};

// A real avahi-daemon and its publishers, for tests that run inside the
// private loopback-only network of run-with-private-avahi.sh.
class PrivateAvahi {
public:
    // Set by the wrapper: browsing is safe only inside its private network.
    static bool onPrivateNetwork();
    // The network interfaces this process sees, by name.
    static QStringList interfaceNames();

    // Writes the daemon's configuration (loopback only, nothing of the
    // machine published) into `folder`; false when it cannot.
    bool configure(const QString& folder);
    std::unique_ptr<ReadyProcess> startDaemon() const;
    // Announces a service of `type` as `name` until the result goes.
    static std::unique_ptr<ReadyProcess> publish(const QString& name, const QString& type, int port);

private:
    QString config_;
};

}  // namespace valdrun::testing
