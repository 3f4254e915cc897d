#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace valdrun::testing {

// One python3-dbusmock service from a template, started by the test on the
// private bus that run-with-dbusmock.sh provides and stopped by its own pid.
class DBusMock {
public:
    enum class Bus { session, system };

    // `parameters`: the template's parameters as a JSON object text, if any.
    DBusMock(Bus bus, QString templateName, QString serviceName, QString parameters = {});
    ~DBusMock();
    DBusMock(const DBusMock&) = delete;
    DBusMock& operator=(const DBusMock&) = delete;

    // Starts the mock and waits until its service answers. False (with the
    // reason in `error()`) when it does not come up.
    bool start();
    void stop();
    QString error() const { return error_; }

    QDBusConnection connection() const;
    // A method call on the mock; the reply, or an error reply.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const;

private:
    Bus bus_;
    QString template_;
    QString service_;
    QString parameters_;
    QProcess process_;
    QString error_;
};

// True when the test runs on the private buses of run-with-dbusmock.sh.
bool onPrivateBuses();

}  // namespace valdrun::testing
