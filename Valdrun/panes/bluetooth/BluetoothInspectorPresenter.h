#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace valdrun {

class BluetoothTrackerManager;
class ContentViewState;
class DisplayClock;

// Presents the selected Bluetooth device for its side column, whether the
// monitor has a scan result, a tracking record or both for it. Edits are not
// buffered: each one goes to the monitor, which saves its records itself.
class BluetoothInspectorPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the main window for its Bluetooth section.")
    // False while no device is selected or the selection matches none.
    Q_PROPERTY(bool showsDevice READ showsDevice NOTIFY changed)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle CONSTANT)
    Q_PROPERTY(QString placeholderDescription READ placeholderDescription CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    Q_PROPERTY(bool isTracked READ isTracked NOTIFY changed)
    // From the tracking record.
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString lastHeardText READ lastHeardText NOTIFY changed)
    Q_PROPERTY(QString lastSignalText READ lastSignalText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool lossAlertEnabled READ lossAlertEnabled WRITE setLossAlertEnabled NOTIFY changed)
    Q_PROPERTY(QVariantList alertDelayChoices READ alertDelayChoices CONSTANT)
    Q_PROPERTY(int alertDelayIndex READ alertDelayIndex NOTIFY changed)
    Q_PROPERTY(QString trackingCaption READ trackingCaption CONSTANT)
    // From the latest scan result.
    Q_PROPERTY(QString strengthText READ strengthText NOTIFY changed)
    Q_PROPERTY(QString proximityText READ proximityText NOTIFY changed)
    Q_PROPERTY(QString liveLastSeenText READ liveLastSeenText NOTIFY changed)
    Q_PROPERTY(QString measurementsText READ measurementsText NOTIFY changed)
    // Where this computer was when it last heard the device.
    Q_PROPERTY(bool hasLocation READ hasLocation NOTIFY changed)
    Q_PROPERTY(QString latitudeText READ latitudeText NOTIFY changed)
    Q_PROPERTY(QString longitudeText READ longitudeText NOTIFY changed)
    // Buttons.
    Q_PROPERTY(QString findButtonText READ findButtonText NOTIFY changed)
    Q_PROPERTY(bool showsTrackButton READ showsTrackButton NOTIFY changed)
    Q_PROPERTY(QString actionsCaption READ actionsCaption CONSTANT)

public:
    // The display clock advances on every signal of the monitor.
    BluetoothInspectorPresenter(BluetoothTrackerManager& monitor, ContentViewState& state, DisplayClock& clock,
                                QObject* parent = nullptr);

    bool showsDevice() const { return isLive() || isTracked(); }
    static QString placeholderTitle() { return QStringLiteral("Select a Bluetooth device"); }
    static QString placeholderDescription() {
        return QStringLiteral("Choose a nearby device to see its signal and available actions.");
    }
    // The name, as shown among other texts (shownName).
    QString title() const;
    QString subtitle() const;
    bool isLive() const;
    bool isTracked() const;

    // The tracked name once tracked, else the heard name, as it is: the
    // name field's text.
    QString name() const;
    // Stores the text exactly as typed, on every change.
    Q_INVOKABLE void rename(const QString& name);
    QString lastHeardText() const;
    QString lastSignalText() const;
    QString statusText() const;
    bool lossAlertEnabled() const;
    void setLossAlertEnabled(bool enabled);
    static QVariantList alertDelayChoices();
    // -1 when the stored delay is none of the choices.
    int alertDelayIndex() const;
    Q_INVOKABLE void chooseAlertDelay(int index);
    static QString trackingCaption();

    QString strengthText() const;
    QString proximityText() const;
    QString liveLastSeenText() const;
    QString measurementsText() const;

    bool hasLocation() const;
    QString latitudeText() const;
    QString longitudeText() const;

    // "Stop Finding" while the finder runs for this device, else "Find Nearby".
    QString findButtonText() const;
    Q_INVOKABLE void toggleFinding();
    // Heard and not tracked yet.
    bool showsTrackButton() const { return isLive() && !isTracked(); }
    Q_INVOKABLE void track();
    Q_INVOKABLE void stopTracking();
    static QString actionsCaption();

signals:
    void changed();

private:
    bool isBeingFound() const;

    BluetoothTrackerManager& monitor_;
    ContentViewState& state_;
    DisplayClock& clock_;
};

}  // namespace valdrun
