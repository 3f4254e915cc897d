#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace valdrun {

class BluetoothTrackerManager;

// The General tab's "Alert delivery" section: Bluetooth signal-loss alerts
// sent with Messages. Switching delivery or editing the recipient recomputes
// the monitor's status line; a failure of the monitor (a test send, or
// anything else it reports) shows in the "Messages alert".
class AlertDeliveryPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The alert delivery settings are made with their window.")
    Q_PROPERTY(bool alertsEnabled READ alertsEnabled WRITE setAlertsEnabled NOTIFY changed)
    Q_PROPERTY(QString recipient READ recipient WRITE setRecipient NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // The toggle and "Send Test Alert" need a recipient.
    Q_PROPERTY(bool recipientIsEmpty READ recipientIsEmpty NOTIFY changed)
    Q_PROPERTY(bool showsAlert READ showsAlert NOTIFY changed)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY changed)

public:
    explicit AlertDeliveryPresenter(BluetoothTrackerManager& manager, QObject* parent = nullptr);

    bool alertsEnabled() const;
    void setAlertsEnabled(bool enabled);
    QString recipient() const;
    void setRecipient(const QString& recipient);
    QString status() const;
    bool recipientIsEmpty() const;

    Q_INVOKABLE void sendTestAlert();

    bool showsAlert() const;
    // The monitor's error, or "Unknown error" once it is gone.
    QString alertMessage() const;
    Q_INVOKABLE void dismissAlert();

signals:
    void changed();

private:
    void recipientChanged();

    BluetoothTrackerManager& manager_;
    QString lastRecipient_;
};

}  // namespace valdrun
