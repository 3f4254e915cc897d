#include "Valdrun/platform/DBusNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace valdrun {

namespace {

const QString service = "org.freedesktop.Notifications";
const QString path = "/org/freedesktop/Notifications";
const QString interface = "org.freedesktop.Notifications";

}  // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    bus_.connect(service, path, interface, "NotificationClosed", this, SLOT(notificationClosed(uint, uint)));
}

void DBusNotifier::notificationClosed(uint serverId, uint /*reason*/) {
    // The id may be given to another notification later: a closed one is
    // never replaced, its identifier starts afresh.
    serverIds_.removeIf([serverId](const auto& entry) { return entry.value() == serverId; });
}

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
    const QString identifier = notification.identifier;
    // The server's id for the earlier notification is not known yet: the
    // newest one goes out once it is, so it replaces rather than adds.
    if (sending_.contains(identifier)) {
        held_.insert(identifier, notification);
        return;
    }
    sending_.insert(identifier);

    auto message = QDBusMessage::createMethodCall(service, path, interface, "Notify");
    const QString body = *bodyMarkup_ ? notification.body.toHtmlEscaped() : notification.body;
    QVariantMap hints{
        {"x-valdrun-identifier", identifier},
        {"sound-name", notification.soundName.isEmpty() ? QString("message-new-instant") : notification.soundName}};
    // The hint is a byte; without it the server assumes normal urgency.
    if (notification.urgency == NotificationUrgency::critical) hints.insert("urgency", QVariant::fromValue(uchar(2)));
    message << QString("Valdrun") << serverIds_.value(identifier, 0u) << QString() << notification.title << body
            << QStringList() << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        sending_.remove(identifier);
        const QDBusPendingReply<uint> reply = *finished;
        if (!reply.isError()) serverIds_.insert(identifier, reply.value());
        if (held_.contains(identifier)) send(held_.take(identifier));
    });
}

}  // namespace valdrun
