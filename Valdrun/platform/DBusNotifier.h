#pragma once

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>

#include <optional>

namespace valdrun {

// Notifications through the desktop's org.freedesktop.Notifications service.
// Calls are asynchronous and their outcome is not observed. Texts are plain:
// where the server reads markup in bodies, the body is escaped first, so a
// device's name can never become markup.
class DBusNotifier final : public QObject, public Notifier {
    Q_OBJECT
public:
    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // The desktop asks for no permission: nothing to do.
    void requestAuthorization() override {}
    void post(const Notification& notification) override;

private:
    void askCapabilities();
    void send(const Notification& notification);

    QDBusConnection bus_;
    std::optional<bool> bodyMarkup_;  // known once the server has said
    bool askingCapabilities_ = false;
    QList<Notification> waiting_;
};

}  // namespace valdrun
