#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace valdrun {

class BluetoothTrackerManager;
class ContentViewState;
class DisplayClock;

// The Bluetooth content column: for the selected device the finder (while it
// is the device being found), the map of its last-seen place, a notice for a
// tracked device without one, the find-or-track panel for a heard device, or
// a placeholder.
class BluetoothContentPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Bluetooth content is made with its window.")
    Q_PROPERTY(Content content READ content NOTIFY changed)
    // The tracked name (map, notice) or the heard name (panel).
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY changed)
    Q_PROPERTY(QString placeholderDescription READ placeholderDescription NOTIFY changed)
    Q_PROPERTY(QString noticeDescription READ noticeDescription CONSTANT)
    Q_PROPERTY(QString panelDescription READ panelDescription CONSTANT)
    // The selected device's identifier: the last-seen map starts again at the
    // place of each new device it shows.
    Q_PROPERTY(QString deviceID READ deviceID NOTIFY changed)
    // The last-seen map: the record's place, when it was last heard and how strongly.
    Q_PROPERTY(double latitude READ latitude NOTIFY changed)
    Q_PROPERTY(double longitude READ longitude NOTIFY changed)
    Q_PROPERTY(QString lastSeenText READ lastSeenText NOTIFY changed)
    Q_PROPERTY(QString lastSignalText READ lastSignalText NOTIFY changed)

public:
    // What the column shows. Upper case, as QML reads enumerations.
    enum class Content { Finder, LastSeenMap, TrackingNotice, FindOrTrack, Placeholder };
    Q_ENUM(Content)

    // The display clock advances on every signal of the monitor.
    BluetoothContentPresenter(BluetoothTrackerManager& monitor, ContentViewState& state, DisplayClock& clock,
                              QObject* parent = nullptr);

    Content content() const;
    QString deviceName() const;
    QString deviceID() const;
    QString placeholderTitle() const;
    QString placeholderDescription() const;
    static QString noticeDescription();
    static QString panelDescription();
    double latitude() const;
    double longitude() const;
    QString lastSeenText() const;
    QString lastSignalText() const;

    // The find-or-track panel's buttons, for the selected heard device.
    Q_INVOKABLE void track();
    Q_INVOKABLE void findNearby();

signals:
    void changed();

private:
    BluetoothTrackerManager& monitor_;
    ContentViewState& state_;
    DisplayClock& clock_;
};

}  // namespace valdrun
