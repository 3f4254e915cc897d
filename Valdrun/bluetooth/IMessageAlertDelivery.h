#pragma once

#include "Valdrun/platform/Clock.h"
#include "Valdrun/platform/MessagesScriptRunner.h"

#include "core/TrackedBluetoothDevice.h"

#include <QObject>
#include <QSettings>
#include <QString>

#include <memory>

namespace valdrun {

// The Bluetooth monitor's delivery of its loss and return alerts as iMessages
// to one recipient, through the Messages application, and of the settings
// window's test message. Keeps whether it is on and the recipient in the
// settings, and a one-line status of the last thing that happened.
//
// Each alert is sent once, synchronously; a failure sets the status and is
// told through `failed`. Every assignment of a property emits its change
// signal, even when the value stays the same.
class IMessageAlertDelivery final : public QObject {
    Q_OBJECT

public:
    // Reads both settings and computes the status.
    IMessageAlertDelivery(Clock& clock, QSettings& settings, std::unique_ptr<MessagesScriptRunner> runner,
                          QObject* parent = nullptr);
    ~IMessageAlertDelivery() override;

    // Changing either setting leaves the status as it is: the settings window
    // asks for it anew.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const QString& recipient() const { return recipient_; }
    void setRecipient(const QString& recipient);  // kept as typed
    const QString& status() const { return status_; }
    void updateStatus();

    // Sent whether or not delivery is on.
    void sendTest();
    // Sent only while delivery is on.
    void sendLossAlert(const core::TrackedBluetoothDevice& device);
    void sendReturnAlert(const core::TrackedBluetoothDevice& device);

signals:
    void enabledChanged();
    void recipientChanged();
    void statusChanged();
    // After the status has said so; `description` is a sentence for the user.
    void failed(const QString& description);

private:
    void send(const QString& text, const QString& sentStatus);
    void setStatus(const QString& status);
    QString shortTimeNow() const;

    Clock& clock_;
    QSettings& settings_;
    std::unique_ptr<MessagesScriptRunner> runner_;
    bool enabled_ = false;
    QString recipient_;
    QString status_ = "Not configured";
};

}  // namespace valdrun
