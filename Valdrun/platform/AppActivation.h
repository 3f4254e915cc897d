#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace valdrun {

class InstanceLock;
class TerminationSignals;

// How a later copy of the application reaches the copy that runs, over the
// session bus: the running copy owns the name "com.corvane.Valdrun" and
// answers org.freedesktop.Application.Activate on "/com/corvane/Valdrun"
// by showing a main window. Once it has begun to quit it answers with an
// error instead, so that the later copy waits for it to end and runs.
class ActivationService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // Offers the service on `bus`; while another process owns the name (a copy
    // on other data, or one that has just died), it waits in the bus's queue
    // for it. Without a bus it stays off. Calls are answered once the event
    // loop runs.
    explicit ActivationService(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~ActivationService() override;

    // Gives the name up for good. Once the event loop has ended nothing here
    // can answer, so a later start must not find the name and wait for an
    // answer: it waits for this copy's lock instead.
    void withdraw();

public slots:
    // The method of the freedesktop interface, named as it is on the bus.
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

signals:
    // A later copy asked for a main window, and this one is not quitting.
    void activationRequested();

private:
    QDBusConnection bus_;
    bool registered_ = false;  // owns the name or waits for it
};

// Asks the copy whose process id is `holder` to show a main window. Nothing
// when it did; otherwise why not (no bus, that copy is not on this bus, it did
// not answer).
std::optional<QString> askRunningCopyToShowAWindow(const QDBusConnection& bus, qint64 holder);

// How a start ends that finds the data folder's lock held by another copy.
enum class LaterStart {
    shownByRunningCopy,  // the running copy showed a main window: leave
    runs,                // the other copy ended meanwhile: this one runs
    refused,             // neither within the patience, or a termination signal came
};

// Waits, for at most `patience`, until the copy that holds `lock` either
// answers on `bus` (it is asked to show a main window) or ends (its lock is
// then taken). A copy that has just taken the lock answers once it has
// offered its name and its event loop runs; a copy that is quitting refuses,
// gives its name up and ends within its grace period. A signal that
// `termination` receives meanwhile ends the wait.
LaterStart waitForRunningCopy(InstanceLock& lock, const QDBusConnection& bus, TerminationSignals& termination,
                              std::chrono::milliseconds patience);

}  // namespace valdrun
