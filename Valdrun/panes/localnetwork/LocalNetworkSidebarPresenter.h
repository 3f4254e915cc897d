#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace valdrun {

class ContentViewState;
class DeviceRowListModel;
class DisplayClock;
class LocalNetworkBrowser;

// The Local Network sidebar: the devices the monitor knows in three sections
// ("Tracked", "Available now", "Seen before"), the selection, a placeholder
// while no device is known, and the monitor's state line.
class LocalNetworkSidebarPresenter final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Local Network sidebar is made with its window.")
    Q_PROPERTY(valdrun::DeviceRowListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool showsList READ showsList NOTIFY changed)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY changed)
    Q_PROPERTY(QString placeholderDescription READ placeholderDescription NOTIFY changed)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY changed)

public:
    // The display clock advances on every signal of the monitor, so following
    // it follows the monitor and the time its rows show.
    LocalNetworkSidebarPresenter(LocalNetworkBrowser& monitor, ContentViewState& state, DisplayClock& clock,
                                 QObject* parent = nullptr);

    DeviceRowListModel* rows() const { return rows_; }
    bool showsList() const;
    QString placeholderTitle() const;
    QString placeholderDescription() const;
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

    LocalNetworkBrowser& monitor_;
    ContentViewState& state_;
    DisplayClock& clock_;
    DeviceRowListModel* rows_;
};

}  // namespace valdrun
