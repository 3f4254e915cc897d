#include "DBusNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace valdrun {

namespace {

const QString service = "org.freedesktop.Notifications";
const QString path = "/org/freedesktop/Notifications";
const QString interface = "org.freedesktop.Notifications";

}  // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

void DBusNotifier::post(const Notification& notification) {
    if (bodyMarkup_) {
        send(notification);
        return;
    }
    waiting_.append(notification);
    askCapabilities();
}

void DBusNotifier::askCapabilities() {
    if (askingCapabilities_) return;
    askingCapabilities_ = true;
    const auto call = bus_.asyncCall(QDBusMessage::createMethodCall(service, path, interface, "GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        askingCapabilities_ = false;
        const QDBusPendingReply<QStringList> reply = *finished;
        // Without an answer, escape anyway: a literal "&amp;" is better than
        // markup taken from a device's name.
        bodyMarkup_ = reply.isError() || reply.value().contains("body-markup");
        const auto waiting = std::exchange(waiting_, {});
        for (const auto& notification : waiting) send(notification);
    });
}

void DBusNotifier::send(const Notification& notification) {
    auto message = QDBusMessage::createMethodCall(service, path, interface, "Notify");
    const QString body = *bodyMarkup_ ? notification.body.toHtmlEscaped() : notification.body;
    const QVariantMap hints{{"x-valdrun-identifier", notification.identifier}};
    message << QString("Valdrun") << uint(0) << QString() << notification.title << body << QStringList() << hints
            << int(-1);
    bus_.asyncCall(message);
}

}  // namespace valdrun
