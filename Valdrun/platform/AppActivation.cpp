#include "Valdrun/platform/AppActivation.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "Valdrun/platform/InstanceLock.h"
#include "Valdrun/platform/ProcessEnd.h"
#include "Valdrun/platform/TerminationSignals.h"

namespace valdrun {

namespace {

const QString serviceName = QStringLiteral("com.corvane.Valdrun");
const QString objectPath = QStringLiteral("/com/corvane/Valdrun");
const QString interfaceName = QStringLiteral("org.freedesktop.Application");

// A copy busy at start-up answers late; D-Bus's own default.
constexpr int answerTimeoutMs = 25000;
// How often a later start looks again while it waits for the running copy.
constexpr int waitStepMs = 100;

}  // namespace

ActivationService::ActivationService(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    if (!bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)) return;
    // Queued behind an owner that is going away (a copy just killed, which
    // the bus has not noticed yet) or that runs on other data, it has the
    // name once that one lets go.
    const auto reply = bus_.interface()->registerService(serviceName, QDBusConnectionInterface::QueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    registered_ = reply.isValid() && reply.value() != QDBusConnectionInterface::ServiceNotRegistered;
    if (!registered_) bus_.unregisterObject(objectPath);
}

ActivationService::~ActivationService() { withdraw(); }

void ActivationService::withdraw() {
    if (!registered_) return;
    registered_ = false;
    bus_.unregisterService(serviceName);
    bus_.unregisterObject(objectPath);
}

void ActivationService::Activate(const QVariantMap& /*platformData*/) {
    // A window shown now would go with this copy, and the later start,
    // told that it was shown, would leave no copy running.
    if (quittingHasBegun()) {
        sendErrorReply(QStringLiteral("com.corvane.Valdrun.Error.Quitting"), QStringLiteral("This copy is quitting."));
        return;
    }
    emit activationRequested();
}

std::optional<QString> askRunningCopyToShowAWindow(const QDBusConnection& bus, qint64 holder) {
    if (!bus.isConnected()) return QStringLiteral("There is no session bus.");
    // Only the copy that holds the data folder: a copy on other data may own
    // the name.
    const auto owner = bus.interface()->servicePid(serviceName);
    if (!owner.isValid() || qint64(owner.value()) != holder) {
        return QStringLiteral("The running copy is not on this session bus.");
    }
    auto message = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Activate"));
    message << QVariantMap();
    const QDBusMessage reply = bus.call(message, QDBus::Block, answerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) return reply.errorMessage();
    return std::nullopt;
}

LaterStart waitForRunningCopy(InstanceLock& lock, const QDBusConnection& bus, TerminationSignals& termination,
                              std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    bool terminated = false;
    QEventLoop pause;
    QObject::connect(&termination, &TerminationSignals::received, &pause, [&] {
        terminated = true;
        pause.quit();
    });
    for (;;) {
        if (lock.outcome() != InstanceLock::Outcome::heldByAnother) return LaterStart::runs;
        if (terminated) return LaterStart::refused;
        // The pid is in the file only once the holder has written it.
        const auto holder = lock.holder();
        if (holder && holder->pid && !askRunningCopyToShowAWindow(bus, *holder->pid)) {
            return LaterStart::shownByRunningCopy;
        }
        if (deadline.hasExpired()) return LaterStart::refused;
        QTimer::singleShot(waitStepMs, &pause, &QEventLoop::quit);
        pause.exec();
        if (!terminated) lock.tryAgain();
    }
}

}  // namespace valdrun
