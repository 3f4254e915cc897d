#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace valdrun {

class ContentViewState;

// The main window's toolbar: the section's Scan/Stop button, the Map or
// Messages picker, the fit button and the reconnect button, with their texts,
// tooltips, accessibility texts and enabled states. The "Network" and "View"
// pickers bind to ContentViewState directly.
class MainToolbarPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The toolbar is made with its window.")
    Q_PROPERTY(bool showsScanButton READ showsScanButton NOTIFY changed)
    Q_PROPERTY(QString scanButtonText READ scanButtonText NOTIFY changed)
    Q_PROPERTY(bool showsMeshtasticItems READ showsMeshtasticItems NOTIFY changed)
    Q_PROPERTY(bool showsFitButton READ showsFitButton NOTIFY changed)
    Q_PROPERTY(bool canFit READ canFit NOTIFY changed)
    Q_PROPERTY(QString fitAccessibleName READ fitAccessibleName CONSTANT)
    Q_PROPERTY(QString fitToolTip READ fitToolTip CONSTANT)
    Q_PROPERTY(QString reconnectAccessibleName READ reconnectAccessibleName NOTIFY changed)
    Q_PROPERTY(QString reconnectToolTip READ reconnectToolTip NOTIFY changed)
    Q_PROPERTY(QString reconnectAccessibleValue READ reconnectAccessibleValue NOTIFY changed)

public:
    explicit MainToolbarPresenter(ContentViewState& state, QObject* parent = nullptr);

    // In the Bluetooth and Local Network sections.
    bool showsScanButton() const;
    // "Stop" while the section's monitor runs, else "Scan".
    QString scanButtonText() const;
    // Stops the running monitor (the Bluetooth finder, if it runs) or starts it.
    Q_INVOKABLE void toggleScanning();

    // The View picker and the reconnect button, in the Meshtastic section.
    bool showsMeshtasticItems() const;
    // Only with the map shown.
    bool showsFitButton() const;
    // Some node has a position.
    bool canFit() const;
    static QString fitAccessibleName() { return QStringLiteral("Fit Meshtastic devices on map"); }
    static QString fitToolTip() { return QStringLiteral("Show all positioned Meshtastic devices"); }
    Q_INVOKABLE void fitMeshtasticDevices();

    QString reconnectAccessibleName() const;
    QString reconnectToolTip() const;
    QString reconnectAccessibleValue() const;
    // Reconnects the connected port; without one, opens the settings window
    // at its base radio tab.
    Q_INVOKABLE void reconnect();

signals:
    void changed();
    // The settings window is to be opened (the base tab is already chosen).
    void openSettingsRequested();

private:
    ContentViewState& state_;
};

}  // namespace valdrun
