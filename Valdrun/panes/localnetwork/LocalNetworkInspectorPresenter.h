#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace valdrun {

class ContentViewState;
class DisplayClock;
class LocalNetworkBrowser;

// The Local Network inspector for the selected device: its status on the
// network, its tracking settings (departure alert, its delay and the
// monitor's view of the alarm), the services it announced, and tracking and
// forgetting it. Every edit goes straight to the monitor, which saves its
// devices itself.
class LocalNetworkInspectorPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the main window for its Local Network section.")
    // Else the placeholder.
    Q_PROPERTY(bool showsDevice READ showsDevice NOTIFY changed)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle CONSTANT)
    Q_PROPERTY(QString placeholderDescription READ placeholderDescription CONSTANT)
    // The header.
    Q_PROPERTY(QString kindSymbol READ kindSymbol NOTIFY changed)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString presence READ presence NOTIFY changed)
    // The "Status" group.
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    Q_PROPERTY(QString lastSeenText READ lastSeenText NOTIFY changed)
    Q_PROPERTY(QString domainText READ domainText NOTIFY changed)
    Q_PROPERTY(QString interfaceText READ interfaceText NOTIFY changed)
    // The "Tracking" group.
    Q_PROPERTY(bool isTracked READ isTracked NOTIFY changed)
    Q_PROPERTY(bool lossAlertEnabled READ lossAlertEnabled WRITE setLossAlertEnabled NOTIFY changed)
    Q_PROPERTY(QVariantList alertDelayChoices READ alertDelayChoices CONSTANT)
    Q_PROPERTY(int alertDelayIndex READ alertDelayIndex NOTIFY changed)
    Q_PROPERTY(QString monitorText READ monitorText NOTIFY changed)
    Q_PROPERTY(QString alarmCaption READ alarmCaption CONSTANT)
    // The "Services" group: maps of "name" (readable) and "type" (as announced).
    Q_PROPERTY(QVariantList services READ services NOTIFY changed)

public:
    // The display clock advances on every signal of the monitor, also when it
    // reports that the alarm's state may have changed.
    LocalNetworkInspectorPresenter(LocalNetworkBrowser& monitor, ContentViewState& state, DisplayClock& clock,
                                   QObject* parent = nullptr);

    bool showsDevice() const;
    static QString placeholderTitle() { return QStringLiteral("Select a Local Network device"); }
    static QString placeholderDescription() {
        return QStringLiteral("Choose a device to see when it was last available and which services it announced.");
    }
    QString kindSymbol() const;
    bool isOnline() const;
    QString name() const;
    // "Available now" or "Seen before".
    QString presence() const;
    QString stateText() const;
    QString lastSeenText() const;
    QString domainText() const;
    QString interfaceText() const;
    bool isTracked() const;
    bool lossAlertEnabled() const;
    void setLossAlertEnabled(bool enabled);
    static QVariantList alertDelayChoices();
    // -1 when the stored delay is none of the choices.
    int alertDelayIndex() const;
    Q_INVOKABLE void chooseAlertDelay(int index);
    QString monitorText() const;
    static QString alarmCaption();
    QVariantList services() const;

    Q_INVOKABLE void track();
    Q_INVOKABLE void stopTracking();
    // Forgets the device and clears the selection.
    Q_INVOKABLE void forget();

signals:
    void changed();

private:
    LocalNetworkBrowser& monitor_;
    ContentViewState& state_;
    DisplayClock& clock_;
};

}  // namespace valdrun
