/*
 * Runs one python3-dbusmock service as a child process and waits until that process owns the
 * service name on the chosen bus. Method calls then go to it through call(). start must succeed
 * before call is useful, and the destructor calls stop, so the process never outlives the object.
 */
#include "Valdrun/tests/doubles/DBusMock.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>

namespace valdrun::testing {

DBusMock::DBusMock(Bus bus, QString templateName, QString serviceName, QString parameters)
    : bus_(bus),
      template_(std::move(templateName)),
      service_(std::move(serviceName)),
      parameters_(std::move(parameters)) {}

DBusMock::~DBusMock() { stop(); }

// The rundir variable is taken as the sign that the test is running on the private buses, which
// keeps a mock off the real session or system bus.
bool onPrivateBuses() { return !qEnvironmentVariableIsEmpty("VALDRUN_TEST_RUNDIR"); }

QDBusConnection DBusMock::connection() const {
    return bus_ == Bus::system ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
}

bool DBusMock::start() {
    if (!onPrivateBuses()) {
        error_ = "not running on private buses (start the test through run-with-dbusmock.sh)";
        return false;
    }
    // This builds "python3 -m dbusmock [--system] --template <name> [--parameters <json>]".
    QStringList arguments{"-m", "dbusmock"};
    if (bus_ == Bus::system) arguments << "--system";
    arguments << "--template" << template_;
    if (!parameters_.isEmpty()) arguments << "--parameters" << parameters_;
    // stderr is forwarded so the mock's errors show in the test output, while its stdout is
    // discarded.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start("/usr/bin/python3", arguments);
    if (!process_.waitForStarted(5000)) {
        error_ = "python3-dbusmock did not start: " + process_.errorString();
        return false;
    }
    const QDeadlineTimer deadline(10000);
    auto* bus = connection().interface();
    // The service counts once this process owns it: a mock stopped just
    // before may still hold the name for a moment.
    const auto ownPid = uint(process_.processId());
    while (!deadline.hasExpired()) {
        // interface() can be null when there is no bus connection. In that case the loop just
        // waits out the 10 s deadline, unless the process exits first.
        if (bus && bus->isServiceRegistered(service_).value() && bus->servicePid(service_).value() == ownPid)
            return true;
        // The loop gives up early once the process has exited, since the name can then never
        // become its own.
        if (process_.state() == QProcess::NotRunning) break;
        QThread::msleep(20);
    }
    error_ = "the mocked service " + service_ + " did not appear";
    // If the service never appeared, the process is stopped so it does not linger.
    stop();
    return false;
}

void DBusMock::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    // Asks politely first and kills only if the process has not finished within 3 s.
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QDBusMessage DBusMock::call(const QString& path, const QString& interface, const QString& method,
                            const QVariantList& arguments) const {
    auto message = QDBusMessage::createMethodCall(service_, path, interface, method);
    message.setArguments(arguments);
    // The call blocks for up to 5 s, and a failure comes back as an error reply rather than
    // throwing.
    return connection().call(message, QDBus::Block, 5000);
}

}  // namespace valdrun::testing
