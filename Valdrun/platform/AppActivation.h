#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace valdrun {

// How a later copy of the application reaches the copy that runs, over the
// session bus: the running copy owns the name "com.corvane.Valdrun" and
// answers org.freedesktop.Application.Activate on "/com/corvane/Valdrun"
// by showing a main window.
class ActivationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // Offers the service on `bus`; while another process owns the name (a copy
    // on other data, or one that has just died), it waits in the bus's queue
    // for it. Without a bus it stays off. Calls are answered once the event
    // loop runs.
    explicit ActivationService(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~ActivationService() override;

public slots:
    // The method of the freedesktop interface, named as it is on the bus.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

signals:
    // A later copy asked for a main window.
    void activationRequested();

private:
    QDBusConnection bus_;
    bool registered_ = false;  // owns the name or waits for it
};

// Asks the copy whose process id is `holder` to show a main window. Nothing
// when it did; otherwise why not (no bus, that copy is not on this bus, it did
// not answer).
std::optional<QString> askRunningCopyToShowAWindow(const QDBusConnection& bus, qint64 holder);

}  // namespace valdrun
