#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace valdrun {

class BluetoothTrackerManager;
class ContentViewState;
class DeviceRowListModel;
class DisplayClock;

// The Bluetooth sidebar: the tracked devices ("Tracked") and the untracked
// devices heard in this scan ("Nearby"), the one selection over both, a
// placeholder while neither list has a device, and the monitor's state line.
class BluetoothSidebarPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Bluetooth sidebar is made with its window.")
    Q_PROPERTY(valdrun::DeviceRowListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool showsList READ showsList NOTIFY changed)
    // "Nearby" has a header even without rows.
    Q_PROPERTY(QString nearbyTitle READ nearbyTitle CONSTANT)
    Q_PROPERTY(bool showsEmptyNearby READ showsEmptyNearby NOTIFY changed)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY changed)
    Q_PROPERTY(QString placeholderDescription READ placeholderDescription CONSTANT)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY changed)

public:
    // The display clock advances on every signal of the monitor, so following
    // it follows the monitor and the time its rows show.
    BluetoothSidebarPresenter(BluetoothTrackerManager& monitor, ContentViewState& state, DisplayClock& clock,
                              QObject* parent = nullptr);

    DeviceRowListModel* rows() const { return rows_; }
    bool showsList() const;
    static QString nearbyTitle();
    bool showsEmptyNearby() const;
    QString placeholderTitle() const;
    static QString placeholderDescription();
    QString state() const;
    // The row of the selected device, or -1. Announced after every change of
    // the rows, also when its number stays: the list moves its current row
    // as rows above it come and go.
    int selectedRow() const;

    // Selects the device of a row.
    Q_INVOKABLE void select(int row);

signals:
    void changed();

private:
    void update();

    BluetoothTrackerManager& monitor_;
    ContentViewState& state_;
    DisplayClock& clock_;
    DeviceRowListModel* rows_;
};

}  // namespace valdrun
