#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace valdrun::core {
struct BluetoothFinderReadout;
}

namespace valdrun {

class BluetoothTrackerManager;
class ContentViewState;
class DisplayClock;

// The warmer-or-colder finder for the selected device while the monitor is
// finding it: the signal readout, the meter, the trend line, the sound switch
// and the last time the device was heard. The signal counts as lost when the
// monitor has not heard the device for more than 5 s; while finding, the
// monitor reports every 0.25 s, which re-checks that on the display clock.
class BluetoothFinderPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The finder is made with its window.")
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool signalLost READ signalLost NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString readout READ readout NOTIFY changed)
    Q_PROPERTY(bool showsUnit READ showsUnit NOTIFY changed)
    Q_PROPERTY(double meter READ meter NOTIFY changed)
    Q_PROPERTY(QString trendSymbol READ trendSymbol NOTIFY changed)
    Q_PROPERTY(QString trendText READ trendText NOTIFY changed)
    // The theme colour of the symbol, readout, meter and trend line.
    Q_PROPERTY(QString tint READ tint NOTIFY changed)
    Q_PROPERTY(QString lastSeenText READ lastSeenText NOTIFY changed)
    Q_PROPERTY(bool soundEnabled READ soundEnabled WRITE setSoundEnabled NOTIFY changed)
    Q_PROPERTY(QString disclaimer READ disclaimer CONSTANT)

public:
    // The display clock advances on every signal of the monitor.
    BluetoothFinderPresenter(BluetoothTrackerManager& monitor, ContentViewState& state, DisplayClock& clock,
                             QObject* parent = nullptr);

    QString name() const;
    bool signalLost() const;
    QString symbol() const;
    QString readout() const;
    bool showsUnit() const;
    double meter() const;
    QString trendSymbol() const;
    QString trendText() const;
    QString tint() const;
    QString lastSeenText() const;
    bool soundEnabled() const;
    void setSoundEnabled(bool enabled);
    static QString disclaimer();

    Q_INVOKABLE void stopFinding();

signals:
    void changed();

private:
    core::BluetoothFinderReadout current() const;

    BluetoothTrackerManager& monitor_;
    ContentViewState& state_;
    DisplayClock& clock_;
};

}  // namespace valdrun
