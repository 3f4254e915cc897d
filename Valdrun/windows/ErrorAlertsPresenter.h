#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace valdrun {

class BluetoothTrackerManager;
class LocalNetworkBrowser;
class ValdrunModel;

// The main window's three error alerts, one per source of error texts: the
// model ("Corvane Valdrun"), the Bluetooth monitor ("Bluetooth") and the
// local-network monitor ("Local Network"). One is shown at a time, in that
// order of precedence; an alert on screen stays until its text is cleared.
// Dismissing an alert dismisses only its own source's text, notices of the
// start included.
class ErrorAlertsPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The error alerts are made with their window.")
    Q_PROPERTY(QString modelTitle READ modelTitle CONSTANT)
    Q_PROPERTY(QString bluetoothTitle READ bluetoothTitle CONSTANT)
    Q_PROPERTY(QString localNetworkTitle READ localNetworkTitle CONSTANT)
    Q_PROPERTY(bool showsModelAlert READ showsModelAlert NOTIFY changed)
    Q_PROPERTY(bool showsBluetoothAlert READ showsBluetoothAlert NOTIFY changed)
    Q_PROPERTY(bool showsLocalNetworkAlert READ showsLocalNetworkAlert NOTIFY changed)
    Q_PROPERTY(QString modelMessage READ modelMessage NOTIFY changed)
    Q_PROPERTY(QString bluetoothMessage READ bluetoothMessage NOTIFY changed)
    Q_PROPERTY(QString localNetworkMessage READ localNetworkMessage NOTIFY changed)

public:
    enum class Source { model, bluetooth, localNetwork };

    ErrorAlertsPresenter(ValdrunModel& model, BluetoothTrackerManager& bluetoothTrackers, LocalNetworkBrowser& localNetwork,
                QObject* parent = nullptr);

    // The alert on screen, if any.
    std::optional<Source> shown() const { return shown_; }

    static QString modelTitle() { return QStringLiteral("Corvane Valdrun"); }
    static QString bluetoothTitle() { return QStringLiteral("Bluetooth"); }
    static QString localNetworkTitle() { return QStringLiteral("Local Network"); }
    bool showsModelAlert() const { return shown_ == Source::model; }
    bool showsBluetoothAlert() const { return shown_ == Source::bluetooth; }
    bool showsLocalNetworkAlert() const { return shown_ == Source::localNetwork; }
    // The source's text; empty while it is being cleared.
    QString modelMessage() const;
    QString bluetoothMessage() const;
    QString localNetworkMessage() const;

    // The user dismissed the alert of that source: all its text goes.
    void dismiss(Source source);
    Q_INVOKABLE void dismissModelAlert() { dismiss(Source::model); }
    Q_INVOKABLE void dismissBluetoothAlert() { dismiss(Source::bluetooth); }
    Q_INVOKABLE void dismissLocalNetworkAlert() { dismiss(Source::localNetwork); }

signals:
    void changed();

private:
    bool hasText(Source source) const;
    void update();

    ValdrunModel& model_;
    BluetoothTrackerManager& bluetoothTrackers_;
    LocalNetworkBrowser& localNetwork_;
    std::optional<Source> shown_;
};

}  // namespace valdrun
