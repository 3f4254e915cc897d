#pragma once

#include "Valdrun/platform/Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

namespace valdrun {

// Notifications through the desktop's org.freedesktop.Notifications service.
// Calls are asynchronous; of their outcome only the server's id is kept, so
// that a notification replaces the one shown earlier with its identifier, and
// only until the server reports that notification closed.
// Each asks for its own sound, or the desktop's sound for a new message, and
// a critical one says so in the urgency hint. Texts are plain: where
// the server reads markup in bodies, the body is escaped first, so a device's
// name can never become markup.
class DBusNotifier final : public QObject, public Notifier {
    Q_OBJECT
public:
    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // The desktop asks for no permission: nothing to do.
    void requestAuthorization() override {}
    void post(const Notification& notification) override;

    // Notifications the server still shows, as far as this notifier knows.
    qsizetype shownCount() const { return serverIds_.size(); }

private slots:
    void notificationClosed(uint serverId, uint reason);

private:
    void askCapabilities();
    void send(const Notification& notification);

    QDBusConnection bus_;
    std::optional<bool> bodyMarkup_;  // known once the server has said
    bool askingCapabilities_ = false;
    QList<Notification> waiting_;
    QHash<QString, uint> serverIds_;     // identifier → the server's id of its notification
    QSet<QString> sending_;              // identifiers whose Notify has not been answered
    QHash<QString, Notification> held_;  // the newest post for an identifier in sending_
};

}  // namespace valdrun
